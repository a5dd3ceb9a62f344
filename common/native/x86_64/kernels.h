// The twins of the shared arithmetic (common/mod31.h, common/modq16.h): for
// each dispatched operation op, op_portable (every build) and op_avx2 (built
// where KV_HAVE_AVX2_KERNELS, run only when cpu::use_avx2() holds). The twins
// of an operation have one contract and give bit-identical outputs for
// every input within the bounds stated here; the dispatcher (op) is their
// only caller besides the twin tests. The AVX2 twins are declared on every
// build, so that the twin tests compile everywhere; they are defined only
// where the vector kernels are built.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "common/mod31.h"

namespace kv::mod31 {

// ntt: a holds 2^logn residues in [0, p) (logn <= 10), gm at least 2^logn
// twiddles of mod31.h's layout. AVX2: logn >= 4.
void ntt_portable(uint32_t *a, unsigned logn, const uint32_t *gm, const Prime &m);
void ntt_avx2(uint32_t *a, unsigned logn, const uint32_t *gm, const Prime &m);
// intt: as ntt, with the inverse twiddles igm. AVX2: logn >= 4.
void intt_portable(uint32_t *a, unsigned logn, const uint32_t *igm, const Prime &m);
void intt_avx2(uint32_t *a, unsigned logn, const uint32_t *igm, const Prime &m);
// mul_pointwise: a and b hold count residues in [0, p); any count.
void mul_pointwise_portable(uint32_t *a, const uint32_t *b, size_t count, const Prime &m);
void mul_pointwise_avx2(uint32_t *a, const uint32_t *b, size_t count, const Prime &m);
// mul_scalar: a holds count residues in [0, p), b is in [0, p); any count.
void mul_scalar_portable(uint32_t *a, uint32_t b, size_t count, const Prime &m);
void mul_scalar_avx2(uint32_t *a, uint32_t b, size_t count, const Prime &m);

}  // namespace kv::mod31

namespace kv::modq16 {

// M is a Modulus<q, zeta> (common/modq16.h); every residue is in [0, q).

// ntt, intt: a holds 2^logn residues, logn <= 10. AVX2: 7 <= logn.
template <class M>
void ntt_portable(uint16_t *a, unsigned logn);
template <class M>
KV_TARGET_AVX2 void ntt_avx2(uint16_t *a, unsigned logn);
template <class M>
void intt_portable(uint16_t *a, unsigned logn);
template <class M>
KV_TARGET_AVX2 void intt_avx2(uint16_t *a, unsigned logn);
// ntt_mul: a and m hold 2^logn residues (m is read after a's transform and
// may not overlap a), logn <= 10. AVX2: 7 <= logn.
template <class M>
void ntt_mul_portable(uint16_t *a, const uint16_t *m, unsigned logn);
template <class M>
KV_TARGET_AVX2 void ntt_mul_avx2(uint16_t *a, const uint16_t *m, unsigned logn);
// ntt_mul_sub: as ntt_mul, and d holds 2^logn residues (no overlap with a
// or m). AVX2: 7 <= logn.
template <class M>
void ntt_mul_sub_portable(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn);
template <class M>
KV_TARGET_AVX2 void ntt_mul_sub_avx2(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn);
// mul_pointwise, sub_pointwise: a and b hold count residues. AVX2: count a
// multiple of 16.
template <class M>
void mul_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count);
template <class M>
KV_TARGET_AVX2 void mul_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count);
template <class M>
void sub_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count);
template <class M>
KV_TARGET_AVX2 void sub_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count);
// load8: any n signed bytes src (every int8_t value). load8_lower,
// load8_upper: the n bytes in place, in the lower or upper half of a's 2n
// bytes. AVX2: n a multiple of 16.
template <class M>
void load8_portable(uint16_t *a, const int8_t *src, size_t n);
template <class M>
KV_TARGET_AVX2 void load8_avx2(uint16_t *a, const int8_t *src, size_t n);
template <class M>
void load8_lower_portable(uint16_t *a, size_t n);
template <class M>
KV_TARGET_AVX2 void load8_lower_avx2(uint16_t *a, size_t n);
template <class M>
void load8_upper_portable(uint16_t *a, size_t n);
template <class M>
KV_TARGET_AVX2 void load8_upper_avx2(uint16_t *a, size_t n);
// centre_scaled: x holds 2^logn residues, logn <= 10. AVX2: 4 <= logn.
template <class M>
void centre_scaled_portable(uint16_t *x, unsigned logn);
template <class M>
KV_TARGET_AVX2 void centre_scaled_avx2(uint16_t *x, unsigned logn);

}  // namespace kv::modq16
