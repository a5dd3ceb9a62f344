// The number-theoretic transform of ML-DSA (FIPS 204 section 7.5,
// Algorithms 41-45) on raw coefficient arrays. These dispatchers are the
// only entry points of the transform: each chooses its AVX2 twin where the
// processor has it, otherwise the portable twin (bit-identical; both in
// native/x86_64/kernels.h).
#pragma once
#include <cstdint>

namespace kv::mldsa {

// Forward NTT in place (Algorithm 41), bit-reversed output order as the
// standard defines. Input |a_i| < q; output |a_i| < 9q.
void ntt(int32_t a[256]);

// Inverse NTT in place (Algorithm 42), times the Montgomery factor 2^32.
// Input |a_i| < q; output |a_i| < q.
void invntt(int32_t a[256]);

// out_i = a_i b_i 2^-32 mod q (Algorithm 45 in Montgomery form).
// |a_i b_i| < 2^31 q; |out_i| < q. out may alias a or b.
void pointwise(int32_t out[256], const int32_t a[256], const int32_t b[256]);

// out_i = sum_{j<n} a[256 j + i] v[256 j + i] 2^-32 mod q, with one
// reduction per coefficient. The sum of |products| must stay below 2^31 q;
// |out_i| < q.
void row_product(int32_t out[256], const int32_t *a, const int32_t *v, int n);

// out_i = (sum_{j<n} a[256 j + i] v[256 j + i] + c_i t_i) 2^-32 mod q: a
// row product with one more term, reduced once. Same bounds as
// row_product, the extra product included.
void row_product_plus(int32_t out[256], const int32_t *a, const int32_t *v, int n, const int32_t c[256],
                      const int32_t t[256]);

}  // namespace kv::mldsa
