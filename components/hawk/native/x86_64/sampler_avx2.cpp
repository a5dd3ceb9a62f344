// The HAWK sampler's table comparisons in AVX2, eight samples per register:
// each 78-bit value c (the 63-bit low word and the 15-bit high part) is held
// as three limbs v0, v1, v2 (bits 0-29, 30-59, 60-77) in a 32-bit lane, and "c < entry" is the
// borrow out of the limb-wise subtraction c - entry, each limb's borrow a
// signed comparison with the entry's limb plus the borrow from below. The entry of T0 or T1 is
// picked per lane by a permutation indexed by the sample's bit of t (no
// branch, no memory index on t). Entries whose upper limbs are zero in both
// tables compare fewer limbs: v1 (v0) is first raised by 2^30 when the limbs
// above it are not all zero, which keeps "c < entry" exact. Each sample is
// then +-(2 count + t) with the sign from bit 63 of the low word: the same
// samples as the portable kernel, without a branch or index on the stream
// or on t.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/secure_zero.h"

namespace kv::hawk {
namespace {

constexpr uint32_t LIMB_MASK = (1u << 30) - 1;

// Limb i of the 78-bit entry: bits 0-29, 30-59, 60-77.
uint32_t limb(const Cdt &c, unsigned i) {
    if (i == 0) return static_cast<uint32_t>(c.lo) & LIMB_MASK;
    if (i == 1) return static_cast<uint32_t>(c.lo >> 30) & LIMB_MASK;
    return static_cast<uint32_t>(c.lo >> 60) | (c.hi << 3);
}

}  // namespace

KV_TARGET_AVX2 void sample_groups_avx2(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0,
                                       const Cdt *t1, int8_t *d) {
    // tab[e]: limb i of T0[e] in dword 2i, of T1[e] in dword 2i + 1, so the
    // permutation index 2i + (bit of t) picks the lane's table.
    alignas(32) uint32_t tab[CDT_LEN][8];
    size_t n3 = 0, n2 = 0;  // entries [0, n3) compare three limbs, [n3, n2) two, the rest one
    for (size_t e = 0; e < CDT_LEN; e++) {
        for (unsigned i = 0; i < 3; i++) {
            tab[e][2 * i] = limb(t0[e], i);
            tab[e][2 * i + 1] = limb(t1[e], i);
        }
        tab[e][6] = tab[e][7] = 0;
        if ((tab[e][4] | tab[e][5]) != 0) n3 = e + 1;  // public table data
        if ((tab[e][2] | tab[e][3] | tab[e][4] | tab[e][5]) != 0) n2 = e + 1;
    }
    if (n2 < n3) n2 = n3;
    const __m256i m30 = _mm256_set1_epi32(static_cast<int>(LIMB_MASK));
    const __m256i m15 = _mm256_set1_epi32(0x7FFF);
    const __m256i m3 = _mm256_set1_epi32(7);
    const __m256i raise = _mm256_set1_epi32(1 << 30);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i two = _mm256_set1_epi32(2);
    const __m256i zero = _mm256_setzero_si256();
    // Samples (j, k) and (j, k + 1) of a group sit in lanes 2j and 2j + 1; the
    // bit of t of sample 4j + k is bit 4j + k.
    const __m256i tshift0 = _mm256_setr_epi32(0, 1, 4, 5, 8, 9, 12, 13);
    const __m256i tshift2 = _mm256_setr_epi32(2, 3, 6, 7, 10, 11, 14, 15);
    // Bytes of the two packed registers back into sample order.
    const __m128i order = _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
    for (size_t g = 0; g < groups; g++) {
        const uint64_t *wg = w + 20 * g;
        const __m256i hw = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(wg + 16));
        const __m256i tv = _mm256_set1_epi32(t[2 * g] | (t[2 * g + 1] << 8));
        __m256i res[2];
        for (int h = 0; h < 2; h++) {
            const int k = 2 * h;
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(wg + 4 * k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(wg + 4 * k + 4));
            const __m256i c = _mm256_srli_epi64(hw, 16 * k);
            const __m256i ch = _mm256_and_si256(_mm256_blend_epi32(c, _mm256_slli_epi64(c, 16), 0xAA), m15);
            const __m256i v0 = _mm256_and_si256(_mm256_blend_epi32(a, _mm256_slli_epi64(b, 32), 0xAA), m30);
            const __m256i v1 =
                _mm256_and_si256(_mm256_blend_epi32(_mm256_srli_epi64(a, 30), _mm256_slli_epi64(b, 2), 0xAA), m30);
            const __m256i v2 = _mm256_or_si256(
                _mm256_and_si256(_mm256_blend_epi32(_mm256_srli_epi64(a, 60), _mm256_srli_epi64(b, 28), 0xAA), m3),
                _mm256_slli_epi32(ch, 3));
            const __m256i neg = _mm256_srai_epi32(_mm256_blend_epi32(_mm256_srli_epi64(a, 32), b, 0xAA), 31);
            // v1 and v0 raised above every one- or two-limb entry when a limb above is nonzero.
            const __m256i v1r = _mm256_add_epi32(v1, _mm256_andnot_si256(_mm256_cmpeq_epi32(v2, zero), raise));
            const __m256i v0r = _mm256_add_epi32(v0, _mm256_andnot_si256(_mm256_cmpeq_epi32(v1r, zero), raise));
            const __m256i tb = _mm256_and_si256(_mm256_srlv_epi32(tv, h == 0 ? tshift0 : tshift2), one);
            const __m256i i1 = _mm256_add_epi32(tb, two);
            const __m256i i2 = _mm256_add_epi32(i1, two);
            __m256i cnt = zero;  // minus the count of entries above c
            size_t e = 0;
            // Borrows as masks: b = -1 where the lower limbs of c are below
            // those of the entry, so that c < entry is v_top < e_top + 1.
            for (; e < n3; e++) {
                const __m256i te = _mm256_load_si256(reinterpret_cast<const __m256i *>(tab[e]));
                const __m256i b0 = _mm256_cmpgt_epi32(_mm256_permutevar8x32_epi32(te, tb), v0);
                const __m256i b1 =
                    _mm256_cmpgt_epi32(_mm256_sub_epi32(_mm256_permutevar8x32_epi32(te, i1), b0), v1);
                cnt = _mm256_add_epi32(
                    cnt, _mm256_cmpgt_epi32(_mm256_sub_epi32(_mm256_permutevar8x32_epi32(te, i2), b1), v2));
            }
            for (; e < n2; e++) {
                const __m256i te = _mm256_load_si256(reinterpret_cast<const __m256i *>(tab[e]));
                const __m256i b0 = _mm256_cmpgt_epi32(_mm256_permutevar8x32_epi32(te, tb), v0);
                cnt = _mm256_add_epi32(
                    cnt, _mm256_cmpgt_epi32(_mm256_sub_epi32(_mm256_permutevar8x32_epi32(te, i1), b0), v1r));
            }
            for (; e < CDT_LEN; e++) {
                const __m256i te = _mm256_load_si256(reinterpret_cast<const __m256i *>(tab[e]));
                cnt = _mm256_add_epi32(cnt, _mm256_cmpgt_epi32(_mm256_permutevar8x32_epi32(te, tb), v0r));
            }
            const __m256i r = _mm256_sub_epi32(tb, _mm256_add_epi32(cnt, cnt));  // 2 count + t
            res[h] = _mm256_sub_epi32(_mm256_xor_si256(r, neg), neg);
        }
        // Lanes of res[0]: samples 0, 1, 4, 5, 8, 9, 12, 13; of res[1]: 2, 3, 6, 7, ...
        const __m256i p16 = _mm256_packs_epi32(res[0], res[1]);
        const __m256i p8 = _mm256_permute4x64_epi64(_mm256_packs_epi16(p16, p16), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16 * g),
                         _mm_shuffle_epi8(_mm256_castsi256_si128(p8), order));
    }
}

}  // namespace kv::hawk
#endif
