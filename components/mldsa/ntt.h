// The number-theoretic transform of ML-DSA (FIPS 204 section 7.5,
// Algorithms 41-45) on raw coefficient arrays. These kernels are the only
// entry points of the transform, so a vector twin can replace them.
#pragma once
#include <cstdint>

namespace kv::mldsa {

// Forward NTT in place (Algorithm 41), bit-reversed output order as the
// standard defines. Input |a_i| < q; output |a_i| < 9q.
void ntt_kernel(int32_t a[256]);

// Inverse NTT in place (Algorithm 42), times the Montgomery factor 2^32.
// Input |a_i| < q; output |a_i| < q.
void invntt_kernel(int32_t a[256]);

// out_i = a_i b_i 2^-32 mod q (Algorithm 45 in Montgomery form).
// |a_i b_i| < 2^31 q; |out_i| < q. out may alias a or b.
void pointwise_kernel(int32_t out[256], const int32_t a[256], const int32_t b[256]);

// out_i = sum_{j<n} a[256 j + i] v[256 j + i] 2^-32 mod q, with one
// reduction per coefficient. The sum of |products| must stay below 2^31 q;
// |out_i| < q.
void row_product_kernel(int32_t out[256], const int32_t *a, const int32_t *v, int n);

// out_i = (sum_{j<n} a[256 j + i] v[256 j + i] + c_i t_i) 2^-32 mod q: a
// row product with one more term, reduced once. Same bounds as
// row_product_kernel, the extra product included.
void row_product_plus_kernel(int32_t out[256], const int32_t *a, const int32_t *v, int n, const int32_t c[256],
                             const int32_t t[256]);

// The portable twins of the kernels above (the dispatching entry points
// choose the AVX2 kernels where the processor has them; the tests compare).
void ntt_kernel_portable(int32_t a[256]);
void invntt_kernel_portable(int32_t a[256]);
void pointwise_kernel_portable(int32_t out[256], const int32_t a[256], const int32_t b[256]);
void row_product_kernel_portable(int32_t out[256], const int32_t *a, const int32_t *v, int n);
void row_product_plus_kernel_portable(int32_t out[256], const int32_t *a, const int32_t *v, int n,
                                      const int32_t c[256], const int32_t t[256]);

}  // namespace kv::mldsa
