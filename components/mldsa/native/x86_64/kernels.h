// The AVX2 kernels of ML-DSA, twins of the portable kernels in ntt.cpp,
// parse.cpp, pack.cpp, challenge.cpp and rounding_kernels.cpp (same
// contracts, bit-identical outputs). Reached only through the dispatching
// entry points of ntt.h, parse.h, pack.h, challenge.h and
// rounding_kernels.h, when cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"

namespace kv::mldsa {

#if KV_HAVE_AVX2_KERNELS
void ntt_kernel_avx2(int32_t a[256]);
void invntt_kernel_avx2(int32_t a[256]);
void pointwise_kernel_avx2(int32_t out[256], const int32_t a[256], const int32_t b[256]);
void row_product_kernel_avx2(int32_t out[256], const int32_t *a, const int32_t *v, int n);
void row_product_plus_kernel_avx2(int32_t out[256], const int32_t *a, const int32_t *v, int n, const int32_t c[256],
                                  const int32_t t[256]);

// Twins of the parsers of parse.h (parse_avx2.cpp).
KV_TARGET_AVX2 void unpack_t1_kernel_avx2(int32_t c[256], const uint8_t *in);
int rej_uniform_kernel_avx2(int32_t *c, int ctr, const uint8_t *buf, size_t len);
template <int ETA>
KV_TARGET_AVX2 int rej_eta_kernel_avx2(int32_t *c, int ctr, const uint8_t *buf, size_t len);
template <int GAMMA1_BITS>
KV_TARGET_AVX2 void unpack_z_kernel_avx2(int32_t c[256], const uint8_t *in);

// Twins of the passes of rounding_kernels.h (rounding_avx2.cpp).
template <int32_t GAMMA2>
KV_TARGET_AVX2 void highbits_kernel_avx2(uint8_t *out, int32_t w[256]);
KV_TARGET_AVX2 uint32_t exceeds_kernel_avx2(const int32_t v[256], int32_t bound);
KV_TARGET_AVX2 uint32_t add_centred_kernel_avx2(int32_t z[256], const int32_t y[256], const int32_t cs1[256],
                                                int32_t bound);
template <int32_t GAMMA2>
KV_TARGET_AVX2 uint32_t lowbits_kernel_avx2(int32_t w[256], const int32_t cs2[256], int32_t bound);
template <int32_t GAMMA2>
KV_TARGET_AVX2 uint32_t make_hint_kernel_avx2(int32_t w[256], const int32_t ct0[256], uint32_t *ones);
template <int32_t GAMMA2>
KV_TARGET_AVX2 void use_hint_kernel_avx2(uint8_t *out, const int32_t w[256], const int32_t h[256]);

// Twin of the product with the challenge of challenge.h (challenge_avx2.cpp).
struct ShiftTable;
KV_TARGET_AVX2 void challenge_product_kernel_avx2(int32_t out[256], const uint8_t *pos, const int8_t *sign, int n,
                                                  const ShiftTable &t);

// Twins of the bit packing of pack.h (pack_avx2.cpp).
template <int BITS, int32_t B, int SIGN>
KV_TARGET_AVX2 void pack_kernel_avx2(uint8_t *out, const int32_t w[256]);
template <int BITS, int32_t B, int SIGN>
KV_TARGET_AVX2 void unpack_kernel_avx2(int32_t w[256], const uint8_t *in);
#endif

}  // namespace kv::mldsa
