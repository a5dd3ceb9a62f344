// The twins of HAWK's dispatched operations: for each operation op (declared
// with its contract in the header named below), op_portable (every build)
// and op_avx2 (built where KV_HAVE_AVX2_KERNELS, run only when
// cpu::use_avx2() holds; compiled for AVX2, BMI1/BMI2 and PCLMULQDQ). The
// twins of an operation give identical outputs for every input within the
// bounds stated here; the dispatcher (op) is their only caller besides the
// twin tests, and also takes the sizes the AVX2 twin does not. The AVX2
// twins are declared on every build, so that the twin tests compile
// everywhere; they are defined only where the vector kernels are built.
// HAWK's NTT modulo q = 61441 is the shared one of common/modq16.h (its twins
// in common/native/x86_64/kernels.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "components/hawk/golomb_rice.h"
#include "components/hawk/modp.h"
#include "components/hawk/sampler_kernel.h"

namespace kv::hawk {

// sample_groups (sampler_kernel.h, sampler.cpp; sampler_avx2.cpp): any
// stream words w and bits t, any number of groups; tables of CDT_LEN
// entries with hi < 2^15 and lo < 2^63, of any shape (the AVX2 twin picks
// its limb counts from the tables).
void sample_groups_portable(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1,
                            int8_t *d);
void sample_groups_avx2(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1, int8_t *d);

// fx_fft, fx_ifft (fxfft.h, fxfft.cpp; fxfft_avx2.cpp): 2^logn words of any
// value (all sums wrap modulo 2^32 or 2^64 alike), logn <= 10. AVX2:
// logn >= 5.
void fx_fft_portable(int32_t *a, unsigned logn);
void fx_fft_avx2(int32_t *a, unsigned logn);
void fx_ifft_portable(int32_t *a, unsigned logn);
void fx_ifft_avx2(int32_t *a, unsigned logn);

// gf2_mul_acc, gf2_mul2_acc (poly2.h, poly2.cpp; poly2_avx2.cpp): words of
// any value, nw <= 16 words per factor. AVX2: nw = 8 or 16.
void gf2_mul_acc_portable(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw);
void gf2_mul_acc_avx2(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw);
void gf2_mul2_acc_portable(uint64_t *acc, const uint64_t *a1, const uint64_t *b1, const uint64_t *a2,
                           const uint64_t *b2, size_t nw);
void gf2_mul2_acc_avx2(uint64_t *acc, const uint64_t *a1, const uint64_t *b1, const uint64_t *a2,
                       const uint64_t *b2, size_t nw);

// centred_counts (regen_fg.h, regen_fg.cpp; regen_fg_avx2.cpp): words of
// any value, a multiple of 8 of them; b = 8 or 16.
void centred_counts_portable(const uint64_t *w, size_t words, unsigned b, int8_t *out);
void centred_counts_avx2(const uint64_t *w, size_t words, unsigned b, int8_t *out);

// make_s1 (s1_kernel.h, s1_kernel.cpp; s1_avx2.cpp): w1 in [-32767, 32767],
// any bits h1, n a multiple of 64, high <= 13, any cap_bits.
[[nodiscard]] uint32_t make_s1_portable(const int16_t *w1, const uint8_t *h1, size_t n, unsigned low,
                                        unsigned high, size_t cap_bits, int16_t *s1);
[[nodiscard]] uint32_t make_s1_avx2(const int16_t *w1, const uint8_t *h1, size_t n, unsigned low, unsigned high,
                                    size_t cap_bits, int16_t *s1);

// gr_encode (golomb_rice.h, golomb_rice.cpp; golomb_encode_avx2.cpp): k a
// multiple of 8, values in [-2^L, 2^L - 1] with low <= 16 and
// L - low <= 5, a writer at any bit position with any room left (the
// overflow flag is part of the result). AVX2: k a multiple of 32, low <= 14.
void gr_encode_portable(BitWriter &w, const int16_t *a, size_t k, unsigned low);
void gr_encode_avx2(BitWriter &w, const int16_t *a, size_t k, unsigned low);

// gr_decode (golomb_rice.h, golomb_decode.cpp; golomb_decode_avx2.cpp): any
// data, the reader at a byte boundary, k a multiple of 8, low <= 16 and
// L - low <= 5. The values are compared where the code is valid, the
// verdict always.
[[nodiscard]] bool gr_decode_portable(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L);
[[nodiscard]] bool gr_decode_avx2(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L);

// pairs_sq_add, dot_mont, pairs_dot, pairs_cross, batch_inverse
// (norm_pairs.h, norm_pairs.cpp; norm_pairs_avx2.cpp): residues in [0, p)
// of a HAWK prime, n and count multiples of 16 (zero slots included: then
// batch_inverse's verdict alone is compared).
void pairs_sq_add_portable(uint32_t *C, const uint32_t *P, size_t n, const ModP &m);
void pairs_sq_add_avx2(uint32_t *C, const uint32_t *P, size_t n, const ModP &m);
[[nodiscard]] uint32_t dot_mont_portable(const uint32_t *a, const uint32_t *b, size_t count, const ModP &m);
[[nodiscard]] uint32_t dot_mont_avx2(const uint32_t *a, const uint32_t *b, size_t count, const ModP &m);
[[nodiscard]] uint32_t pairs_dot_portable(const uint32_t *A, const uint32_t *W, size_t n, const ModP &m);
[[nodiscard]] uint32_t pairs_dot_avx2(const uint32_t *A, const uint32_t *W, size_t n, const ModP &m);
void pairs_cross_portable(uint32_t *Y, const uint32_t *Z, uint32_t *V, size_t n, const ModP &m);
void pairs_cross_avx2(uint32_t *Y, const uint32_t *Z, uint32_t *V, size_t n, const ModP &m);
[[nodiscard]] bool batch_inverse_portable(const uint32_t *Q, uint32_t *V, size_t count, const ModP &m);
[[nodiscard]] bool batch_inverse_avx2(const uint32_t *Q, uint32_t *V, size_t count, const ModP &m);

// widen16_residues, widen16_shift, w_from_s, w0_residues (widen.h,
// widen.cpp; widen_avx2.cpp): any int16 entries and bits h, h0 (w_from_s
// wraps modulo 2^16 in both twins); widen16_*, w_from_s: n a multiple of 16,
// shift < 32; w0_residues: from and count multiples of 8; p a 31-bit prime.
void widen16_residues_portable(uint32_t *a, size_t n, uint32_t p);
void widen16_residues_avx2(uint32_t *a, size_t n, uint32_t p);
void widen16_shift_portable(int32_t *a, size_t n, unsigned shift);
void widen16_shift_avx2(int32_t *a, size_t n, unsigned shift);
void w_from_s_portable(int16_t *a, const uint8_t *h, size_t n);
void w_from_s_avx2(int16_t *a, const uint8_t *h, size_t n);
void w0_residues_portable(uint32_t *a, const int16_t *s0, const uint8_t *h0, size_t from, size_t count, uint32_t p);
void w0_residues_avx2(uint32_t *a, const int16_t *s0, const uint8_t *h0, size_t from, size_t count, uint32_t p);

}  // namespace kv::hawk
