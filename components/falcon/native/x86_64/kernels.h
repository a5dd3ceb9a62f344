// The twins of Falcon's dispatched operations: for each operation op
// (declared with its contract in the header named below), op_portable
// (every build) and op_avx2 (built where KV_HAVE_AVX2_KERNELS, run only when
// cpu::use_avx2() holds). The twins of an operation give identical results
// for every input within the bounds stated here; the dispatcher (op) is
// their only caller besides the twin tests. The AVX2 twins are declared on
// every build, so that the twin tests compile everywhere; they are defined
// only where the vector kernels are built. Falcon's NTT modulo q = 12289 is
// the shared one of common/modq16.h (its twins in
// common/native/x86_64/kernels.h, instantiated in modq.cpp and
// native/x86_64/modq_avx2.cpp).
#pragma once
#include "common/cpu.h"

namespace kv::falcon {

// fft, ifft (fft.h, fft.cpp; fft_avx2.cpp): 2^logn finite doubles,
// 1 <= logn <= 10 (both twins are the same operations in the same order).
void fft_portable(double *f, unsigned logn);
KV_TARGET_AVX2 void fft_avx2(double *f, unsigned logn);
void ifft_portable(double *f, unsigned logn);
KV_TARGET_AVX2 void ifft_avx2(double *f, unsigned logn);

}  // namespace kv::falcon
