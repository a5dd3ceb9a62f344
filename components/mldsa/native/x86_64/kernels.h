// The twins of ML-DSA's dispatched operations: for each operation op
// (declared with its contract in the header named below), op_portable
// (every build) and op_avx2 (built where KV_HAVE_AVX2_KERNELS, run only when
// cpu::use_avx2() holds). The twins of an operation give bit-identical
// outputs for every input within the bounds stated here; the dispatcher
// (op) is their only caller besides the twin tests. The AVX2 twins are
// declared on every build, so that the twin tests compile everywhere; they
// are defined only where the vector kernels are built. N = 256 and q are
// those of params.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "components/mldsa/params.h"

namespace kv::mldsa {

// ntt (ntt.h, ntt.cpp; ntt_avx2.cpp): |a_i| < q.
void ntt_portable(int32_t a[N]);
KV_TARGET_AVX2 void ntt_avx2(int32_t a[N]);
// invntt: |a_i| < q.
void invntt_portable(int32_t a[N]);
KV_TARGET_AVX2 void invntt_avx2(int32_t a[N]);
// pointwise: |a_i b_i| < 2^31 q (a_i up to an NTT output's 9q, b_i < q).
void pointwise_portable(int32_t out[N], const int32_t a[N], const int32_t b[N]);
KV_TARGET_AVX2 void pointwise_avx2(int32_t out[N], const int32_t a[N], const int32_t b[N]);
// row_product: 1 <= n <= 7 terms whose |products| sum below 2^31 q.
void row_product_portable(int32_t out[N], const int32_t *a, const int32_t *v, int n);
KV_TARGET_AVX2 void row_product_avx2(int32_t out[N], const int32_t *a, const int32_t *v, int n);
// row_product_plus: as row_product, the term c t included in the sum.
void row_product_plus_portable(int32_t out[N], const int32_t *a, const int32_t *v, int n, const int32_t c[N],
                               const int32_t t[N]);
KV_TARGET_AVX2 void row_product_plus_avx2(int32_t out[N], const int32_t *a, const int32_t *v, int n,
                                          const int32_t c[N], const int32_t t[N]);

// rej_uniform (parse.h, parse.cpp; parse_avx2.cpp): any bytes, len a
// multiple of 3, 0 <= ctr <= N.
[[nodiscard]] int rej_uniform_portable(int32_t *c, int ctr, const uint8_t *buf, size_t len);
[[nodiscard]] KV_TARGET_AVX2 int rej_uniform_avx2(int32_t *c, int ctr, const uint8_t *buf, size_t len);
// rej_eta: ETA = 2 or 4, any bytes, 0 <= ctr <= N.
template <int ETA>
[[nodiscard]] int rej_eta_portable(int32_t *c, int ctr, const uint8_t *buf, size_t len);
template <int ETA>
[[nodiscard]] KV_TARGET_AVX2 int rej_eta_avx2(int32_t *c, int ctr, const uint8_t *buf, size_t len);
// unpack_z: GAMMA1_BITS = 17 or 19, any bytes.
template <int GAMMA1_BITS>
void unpack_z_portable(int32_t c[N], const uint8_t *in);
template <int GAMMA1_BITS>
KV_TARGET_AVX2 void unpack_z_avx2(int32_t c[N], const uint8_t *in);
// unpack_t1: any bytes.
void unpack_t1_portable(int32_t c[N], const uint8_t *in);
KV_TARGET_AVX2 void unpack_t1_avx2(int32_t c[N], const uint8_t *in);

// pack (pack.h, pack.cpp; pack_avx2.cpp): (BITS, B, SIGN) = (3, 2, -1),
// (4, 4, -1), (13, 2^12, -1) or (10, 0, 1), and B + SIGN w_i in
// [0, 2^BITS).
template <int BITS, int32_t B, int SIGN>
void pack_portable(uint8_t *out, const int32_t w[N]);
template <int BITS, int32_t B, int SIGN>
KV_TARGET_AVX2 void pack_avx2(uint8_t *out, const int32_t w[N]);
// unpack: the same parameters, any bytes.
template <int BITS, int32_t B, int SIGN>
void unpack_portable(int32_t w[N], const uint8_t *in);
template <int BITS, int32_t B, int SIGN>
KV_TARGET_AVX2 void unpack_avx2(int32_t w[N], const uint8_t *in);

// poly_power2round (rounding_kernels.h, rounding_kernels.cpp;
// rounding_avx2.cpp): |t_i| < q, |s2_i| <= 4.
void poly_power2round_portable(int32_t t1[N], int32_t t0[N], const int32_t t[N], const int32_t s2[N]);
KV_TARGET_AVX2 void poly_power2round_avx2(int32_t t1[N], int32_t t0[N], const int32_t t[N], const int32_t s2[N]);
// poly_highbits: GAMMA2 = (q-1)/88 or (q-1)/32, |w_i| < q.
template <int32_t GAMMA2>
void poly_highbits_portable(uint8_t *out, int32_t w[N]);
template <int32_t GAMMA2>
KV_TARGET_AVX2 void poly_highbits_avx2(uint8_t *out, int32_t w[N]);
// poly_exceeds: |v_i| < 2^31, any bound in [0, 2^31).
[[nodiscard]] uint32_t poly_exceeds_portable(const int32_t v[N], int32_t bound);
[[nodiscard]] KV_TARGET_AVX2 uint32_t poly_exceeds_avx2(const int32_t v[N], int32_t bound);
// poly_add_centred: |y_i| <= 2^19, |cs1_i| < q, any bound in [0, 2^31).
[[nodiscard]] uint32_t poly_add_centred_portable(int32_t z[N], const int32_t y[N], const int32_t cs1[N],
                                                 int32_t bound);
[[nodiscard]] KV_TARGET_AVX2 uint32_t poly_add_centred_avx2(int32_t z[N], const int32_t y[N], const int32_t cs1[N],
                                                            int32_t bound);
// poly_lowbits: w_i in [0, q), |cs2_i| < q, any bound in [0, 2^31).
template <int32_t GAMMA2>
[[nodiscard]] uint32_t poly_lowbits_portable(int32_t w[N], const int32_t cs2[N], int32_t bound);
template <int32_t GAMMA2>
[[nodiscard]] KV_TARGET_AVX2 uint32_t poly_lowbits_avx2(int32_t w[N], const int32_t cs2[N], int32_t bound);
// poly_make_hint: w_i in [0, q), |ct0_i| < q.
template <int32_t GAMMA2>
[[nodiscard]] uint32_t poly_make_hint_portable(int32_t w[N], const int32_t ct0[N], uint32_t *ones);
template <int32_t GAMMA2>
[[nodiscard]] KV_TARGET_AVX2 uint32_t poly_make_hint_avx2(int32_t w[N], const int32_t ct0[N], uint32_t *ones);
// poly_use_hint: |w_i| < q, h_i in {0, 1}.
template <int32_t GAMMA2>
void poly_use_hint_portable(uint8_t *out, const int32_t w[N], const int32_t h[N]);
template <int32_t GAMMA2>
KV_TARGET_AVX2 void poly_use_hint_avx2(uint8_t *out, const int32_t w[N], const int32_t h[N]);

// challenge_product (challenge.h, challenge.cpp; challenge_avx2.cpp): n <= 64
// terms at distinct positions in [0, N) with signs +-1, the shift table of
// an s with n |s_i| < 2^15.
struct ShiftTable;
void challenge_product_portable(int32_t out[N], const uint8_t *pos, const int8_t *sign, int n, const ShiftTable &t);
KV_TARGET_AVX2 void challenge_product_avx2(int32_t out[N], const uint8_t *pos, const int8_t *sign, int n,
                                           const ShiftTable &t);

}  // namespace kv::mldsa
