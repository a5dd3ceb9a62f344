// The HAWK sampler's table comparisons in AVX2: the four SHAKE256x4 instances
// of a group sit in the four 64-bit lanes, so one register pass over the 13
// CDT entries gives four samples, and four passes a group of 16. The same
// arithmetic as the portable kernel (masked choice of T0 / T1 per sample,
// borrow of the 63-bit low parts into the 15-bit high parts, count of the
// entries above the value, sign from bit 63): identical samples, no branch
// or index on the stream or on t.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace kv::hawk {

KV_TARGET_AVX2 void sample_groups_avx2(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0,
                                       const Cdt *t1, int8_t *d) {
    __m256i h0[CDT_LEN], hx[CDT_LEN], l0[CDT_LEN], lx[CDT_LEN];
    for (size_t e = 0; e < CDT_LEN; e++) {
        h0[e] = _mm256_set1_epi64x(static_cast<long long>(t0[e].hi));
        hx[e] = _mm256_set1_epi64x(static_cast<long long>(t0[e].hi ^ t1[e].hi));
        l0[e] = _mm256_set1_epi64x(static_cast<long long>(t0[e].lo));
        lx[e] = _mm256_set1_epi64x(static_cast<long long>(t0[e].lo ^ t1[e].lo));
    }
    const __m256i low63 = _mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL);
    const __m256i low15 = _mm256_set1_epi64x(0x7FFF);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i byte = _mm256_set1_epi64x(0xFF);
    const __m256i zero = _mm256_setzero_si256();
    for (size_t g = 0; g < groups; g++) {
        const uint64_t *wg = w + 20 * g;
        const __m256i hw = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(wg + 16));
        const __m256i tv = _mm256_set1_epi64x(static_cast<long long>(t[2 * g] | (t[2 * g + 1] << 8)));
        __m256i packed = zero;
        for (int k = 0; k < 4; k++) {
            const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(wg + 4 * k));
            const __m256i cl = _mm256_and_si256(lo, low63);
            const __m256i ch = _mm256_and_si256(_mm256_srl_epi64(hw, _mm_cvtsi32_si128(16 * k)), low15);
            // Lane j takes bit 4j + k of t.
            const __m256i tb = _mm256_and_si256(_mm256_srlv_epi64(tv, _mm256_setr_epi64x(k, 4 + k, 8 + k, 12 + k)), one);
            const __m256i m = _mm256_sub_epi64(zero, tb);
            __m256i cnt = zero;
            for (size_t e = 0; e < CDT_LEN; e++) {
                const __m256i eh = _mm256_xor_si256(h0[e], _mm256_and_si256(m, hx[e]));
                const __m256i el = _mm256_xor_si256(l0[e], _mm256_and_si256(m, lx[e]));
                const __m256i borrow = _mm256_srli_epi64(_mm256_sub_epi64(cl, el), 63);
                cnt = _mm256_add_epi64(cnt, _mm256_srli_epi64(_mm256_sub_epi64(_mm256_sub_epi64(ch, eh), borrow), 63));
            }
            const __m256i r = _mm256_add_epi64(_mm256_add_epi64(cnt, cnt), tb);
            const __m256i neg = _mm256_sub_epi64(zero, _mm256_srli_epi64(lo, 63));
            const __m256i v = _mm256_sub_epi64(_mm256_xor_si256(r, neg), neg);
            // Byte k of lane j's low 32 bits is sample 4j + k.
            packed = _mm256_or_si256(packed, _mm256_sll_epi64(_mm256_and_si256(v, byte), _mm_cvtsi32_si128(8 * k)));
        }
        const __m256i dw = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16 * g), _mm256_castsi256_si128(dw));
    }
}

}  // namespace kv::hawk
#endif
