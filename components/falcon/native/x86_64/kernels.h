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
#include <cstdint>

#include "common/cpu.h"
#include "components/falcon/ffsampling.h"
#include "components/falcon/prng.h"

namespace kv::falcon {

// fft, ifft (fft.h, fft.cpp; fft_avx2.cpp): 2^logn finite doubles,
// 1 <= logn <= 10 (both twins are the same operations in the same order).
void fft_portable(double *f, unsigned logn);
KV_TARGET_AVX2 void fft_avx2(double *f, unsigned logn);
void ifft_portable(double *f, unsigned logn);
KV_TARGET_AVX2 void ifft_avx2(double *f, unsigned logn);

// base_sampler's count (sampler.cpp, sampler_body.h; sampler_avx2.cpp):
// u[0..9), any 72-bit big-endian value -> z0 in [0, 18], the number of
// RCDT entries above u. Twins of the comparison inside sampler_z; the
// dispatcher is sampler_z's.
int32_t base_sampler_portable(const uint8_t u[9]);
KV_TARGET_AVX2 int32_t base_sampler_avx2(const uint8_t u[9]);

// chacha20_blocks (prng.h; prng.cpp, chacha20_avx2.cpp): any key, nonce
// and counter (the counter wraps modulo 2^32 across the blocks); writes
// 64 * CHACHA_LANES bytes.
void chacha20_blocks_portable(uint8_t out[64 * CHACHA_LANES], const uint32_t key[8], const uint32_t nonce[3],
                              uint32_t counter);
KV_TARGET_AVX2 void chacha20_blocks_avx2(uint8_t out[64 * CHACHA_LANES], const uint32_t key[8],
                                         const uint32_t nonce[3], uint32_t counter);

// ff_sampling (ffsampling.h; ffsampling.cpp, ffsampling_avx2.cpp): the
// contract of ff_sampling (a Gram matrix and target of degree 2^logn,
// 1 <= logn <= 10, finite values), any byte stream. Same results, same bytes
// read, same verdict. Each twin samples with the body of its own SamplerZ
// twin, inlined.
int ff_sampling_portable(ByteSource &src, const LeafParams &lp, double *t0, double *t1, const double *g00,
                         double *g01, double *g11, unsigned logn, double *tmp);
KV_TARGET_AVX2 int ff_sampling_avx2(ByteSource &src, const LeafParams &lp, double *t0, double *t1,
                                    const double *g00, double *g01, double *g11, unsigned logn, double *tmp);

// sampler_z (sampler.h; sampler.cpp, sampler_avx2.cpp): mu finite with
// |mu| < 2^51, isigma in [1/sigma_max, 1/sigma_min], sigma_min of a
// parameter set; any byte stream. Both read the same bytes and return the
// same value.
int32_t sampler_z_portable(ByteSource &src, double mu, double isigma, double sigma_min);
KV_TARGET_AVX2 int32_t sampler_z_avx2(ByteSource &src, double mu, double isigma, double sigma_min);

}  // namespace kv::falcon
