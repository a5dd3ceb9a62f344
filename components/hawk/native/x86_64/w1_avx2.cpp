// The last step of w1 = f d1 - g d0 in AVX2 (twins of w1_center_portable and
// w1_crt_portable, components/hawk/w1.h): centering by signed comparisons,
// the CRT coefficient (r2 - r1) / q1 mod q2 as a 16-bit Montgomery product,
// and r1 + q1 k widened to 32 bits from the low and high halves of the
// products. Each output is the same unique representative as the portable
// kernel's; no branch or index on the values.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace kv::hawk {
namespace {

// x (|x| < q) into [-(q - 1) / 2, (q - 1) / 2]; h = (q - 1) / 2.
KV_TARGET_AVX2 inline __m256i center(__m256i x, __m256i q, __m256i h) {
    x = _mm256_add_epi16(x, _mm256_and_si256(q, _mm256_cmpgt_epi16(_mm256_sub_epi16(_mm256_setzero_si256(), h), x)));
    return _mm256_sub_epi16(x, _mm256_and_si256(q, _mm256_cmpgt_epi16(x, h)));
}

KV_TARGET_AVX2 inline void store32(int32_t *w, __m256i lo8, __m256i hi8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(w), lo8);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(w + 8), hi8);
}

}  // namespace

KV_TARGET_AVX2 void w1_center_avx2(const int16_t *r, size_t n, const Q16 &m, int32_t *w1) {
    const __m256i q = _mm256_set1_epi16(m.q), h = _mm256_set1_epi16(static_cast<int16_t>((m.q - 1) / 2));
    for (size_t i = 0; i < n; i += 16) {
        const __m256i x = center(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + i)), q, h);
        store32(w1 + i, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(x)),
                _mm256_cvtepi16_epi32(_mm256_extracti128_si256(x, 1)));
    }
}

KV_TARGET_AVX2 void w1_crt_avx2(const int16_t *r1, const int16_t *r2, size_t n, int32_t *w1) {
    const Q16 &m1 = Q16_12289, &m2 = Q16_18433;
    const __m256i q1 = _mm256_set1_epi16(m1.q), h1 = _mm256_set1_epi16(static_cast<int16_t>((m1.q - 1) / 2));
    const __m256i q2 = _mm256_set1_epi16(m2.q), h2 = _mm256_set1_epi16(static_cast<int16_t>((m2.q - 1) / 2));
    const __m256i u = _mm256_set1_epi16(W1_CRT_U);
    const __m256i uq = _mm256_mullo_epi16(u, _mm256_set1_epi16(m2.qinv));
    for (size_t i = 0; i < n; i += 16) {
        const __m256i a = center(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r1 + i)), q1, h1);
        const __m256i b = center(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r2 + i)), q2, h2);
        const __m256i d = center(_mm256_sub_epi16(b, a), q2, h2);
        const __m256i t = _mm256_sub_epi16(_mm256_mulhi_epi16(d, u), _mm256_mulhi_epi16(_mm256_mullo_epi16(d, uq), q2));
        const __m256i k = center(t, q2, h2);
        // q1 k as 32-bit products: lanes 0-3, 8-11 and 4-7, 12-15 from the unpacking.
        const __m256i plo = _mm256_mullo_epi16(k, q1), phi = _mm256_mulhi_epi16(k, q1);
        const __m256i pa = _mm256_unpacklo_epi16(plo, phi), pb = _mm256_unpackhi_epi16(plo, phi);
        const __m256i p0 = _mm256_permute2x128_si256(pa, pb, 0x20), p1 = _mm256_permute2x128_si256(pa, pb, 0x31);
        store32(w1 + i, _mm256_add_epi32(p0, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(a))),
                _mm256_add_epi32(p1, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(a, 1))));
    }
}

}  // namespace kv::hawk
#endif
