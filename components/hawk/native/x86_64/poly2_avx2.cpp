// GF(2) products modulo x^n + 1 with carry-less multiplication (twins of
// gf2_mul_acc_portable and gf2_mul2_acc_portable, components/hawk/poly2.h):
// the full 2n-bit product (or the sum of two)
// a * b from the 64 x 64-bit products of PCLMULQDQ, schoolbook over word
// pairs, then folded (x^n = 1 over GF(2)) into the accumulator. XOR is exact:
// the result equals the portable kernel's. Constant time in both factors
// (no branch or index on a or b).
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/secure_zero.h"

namespace kv::hawk {

namespace {

// acc ^= sum of a[i] * b[i] (i < count) mod (x^n + 1): the products summed
// unreduced, then one fold.
KV_TARGET_AVX2 inline void mul_sum_acc(uint64_t *acc, const uint64_t *const *a, const uint64_t *const *b,
                                       unsigned count, size_t nw) {
    // Word pairs k of a and l of b: the products of their even words land at
    // word 2 (k + l) of the product (e), of their odd words at 2 (k + l) + 2
    // (e, one pair up), and the two cross products at 2 (k + l) + 1 (o).
    const size_t np = nw / 2;
    __m128i e[16], o[16];
    for (size_t m = 0; m < 2 * np; m++) e[m] = o[m] = _mm_setzero_si128();
    for (unsigned i = 0; i < count; i++)
        for (size_t k = 0; k < np; k++) {
            const __m128i ak = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a[i] + 2 * k));
            for (size_t l = 0; l < np; l++) {
                const __m128i bl = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b[i] + 2 * l));
                e[k + l] = _mm_xor_si128(e[k + l], _mm_clmulepi64_si128(ak, bl, 0x00));
                e[k + l + 1] = _mm_xor_si128(e[k + l + 1], _mm_clmulepi64_si128(ak, bl, 0x11));
                o[k + l] = _mm_xor_si128(
                    o[k + l], _mm_xor_si128(_mm_clmulepi64_si128(ak, bl, 0x01), _mm_clmulepi64_si128(ak, bl, 0x10)));
            }
        }
    // The product's words: p[2m], p[2m + 1] from e[m]; o[m] adds at 2m + 1, 2m + 2.
    alignas(16) uint64_t p[2 * 16 + 2];
    for (size_t m = 0; m < 2 * np; m++) _mm_store_si128(reinterpret_cast<__m128i *>(p + 2 * m), e[m]);
    p[2 * nw] = p[2 * nw + 1] = 0;
    for (size_t m = 0; m < 2 * np; m++) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * m + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 2 * m + 1), _mm_xor_si128(v, o[m]));
    }
    for (size_t w = 0; w < nw; w++) acc[w] ^= p[w] ^ p[w + nw];
    secure_zero(p, sizeof p);
    secure_zero(e, sizeof e);
    secure_zero(o, sizeof o);
}

}  // namespace

KV_TARGET_AVX2 void gf2_mul_acc_avx2(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw) {
    mul_sum_acc(acc, &a, &b, 1, nw);
}

KV_TARGET_AVX2 void gf2_mul2_acc_avx2(uint64_t *acc, const uint64_t *a1, const uint64_t *b1, const uint64_t *a2,
                                      const uint64_t *b2, size_t nw) {
    const uint64_t *a[2] = {a1, a2}, *b[2] = {b1, b2};
    mul_sum_acc(acc, a, b, 2, nw);
}

}  // namespace kv::hawk
#endif
