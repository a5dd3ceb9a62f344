// NTT and pointwise arithmetic modulo q = 61441 in AVX2 (twins of the
// portable kernels of components/hawk/modq16.h): sixteen residues per
// register, Montgomery products from the unsigned 16-bit high and low
// products, sums and differences corrected by unsigned comparisons. Each
// butterfly computes exactly what the portable one does (canonical residues
// in [0, q)), so the results are identical. Layers whose butterflies span 16
// words or more take whole registers; the layer of span 8 pairs the 128-bit
// halves of two registers; the spans 4, 2 and 1 work inside one register.
#include "components/hawk/native/x86_64/modq16_kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "components/hawk/modq16.h"

namespace kv::hawk::q16 {
namespace {

struct V {
    __m256i q, qinv;
};

KV_TARGET_AVX2 inline __m256i vmmul(__m256i a, __m256i b, const V &c) {
    const __m256i hi = _mm256_mulhi_epu16(a, b);
    const __m256i lo = _mm256_mullo_epi16(a, b);
    const __m256i m = _mm256_mullo_epi16(lo, c.qinv);
    const __m256i mq = _mm256_mulhi_epu16(m, c.q);
    const __m256i ge = _mm256_cmpeq_epi16(_mm256_max_epu16(hi, mq), hi);  // hi >= mq
    return _mm256_add_epi16(_mm256_sub_epi16(hi, mq), _mm256_andnot_si256(ge, c.q));
}

KV_TARGET_AVX2 inline __m256i vadd(__m256i a, __m256i b, const V &c) {
    const __m256i nb = _mm256_sub_epi16(c.q, b);  // in [1, q]
    const __m256i ge = _mm256_cmpeq_epi16(_mm256_max_epu16(a, nb), a);
    return _mm256_add_epi16(_mm256_sub_epi16(a, nb), _mm256_andnot_si256(ge, c.q));
}

KV_TARGET_AVX2 inline __m256i vsub(__m256i a, __m256i b, const V &c) {
    const __m256i ge = _mm256_cmpeq_epi16(_mm256_max_epu16(a, b), a);
    return _mm256_add_epi16(_mm256_sub_epi16(a, b), _mm256_andnot_si256(ge, c.q));
}

KV_TARGET_AVX2 inline __m256i ld(const uint16_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
KV_TARGET_AVX2 inline void st(uint16_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

KV_TARGET_AVX2 V consts() { return V{_mm256_set1_epi16(static_cast<short>(Q)), _mm256_set1_epi16(static_cast<short>(QINV))}; }

// The spans 4, 2 and 1 inside one register of 16 words: every lane gets the
// two words of its pair (x from the lane with bit h clear, y from the lane
// with bit h set) and the twiddle of its group; the lanes with bit h clear
// keep the first output of the butterfly, the others the second.
template <unsigned H>
KV_TARGET_AVX2 inline __m256i partner(__m256i r) {
    if constexpr (H == 4) return _mm256_shuffle_epi32(r, 0x4E);
    if constexpr (H == 2) return _mm256_shuffle_epi32(r, 0xB1);
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(r, 0xB1), 0xB1);
}

template <unsigned H>
KV_TARGET_AVX2 inline __m256i high_lanes() {
    if constexpr (H == 4) return _mm256_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1);
    if constexpr (H == 2) return _mm256_setr_epi16(0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1);
    return _mm256_setr_epi16(0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1);
}

// The twiddles w[0 .. 16 / 2H) of the register's groups, each over its 2H lanes.
template <unsigned H>
KV_TARGET_AVX2 inline __m256i spread(const uint16_t *w) {
    if constexpr (H == 4) {
        return _mm256_setr_m128i(_mm_set1_epi16(static_cast<short>(w[0])), _mm_set1_epi16(static_cast<short>(w[1])));
    } else if constexpr (H == 2) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w));
        const __m128i xx = _mm_unpacklo_epi16(x, x);  // a a b b c c d d
        return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(xx), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    } else {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w));
        return _mm256_setr_m128i(_mm_unpacklo_epi16(x, x), _mm_unpackhi_epi16(x, x));
    }
}

template <unsigned H>
KV_TARGET_AVX2 void ntt_layer_in_register(uint16_t *a, size_t n, const uint16_t *gm, const V &c) {
    const size_t groups = n / (2 * H);
    const __m256i hm = high_lanes<H>();
    for (size_t b = 0; b < n / 16; b++) {
        const __m256i r = ld(a + 16 * b), p = partner<H>(r);
        const __m256i x = _mm256_blendv_epi8(r, p, hm), y = _mm256_blendv_epi8(p, r, hm);
        const __m256i t = vmmul(y, spread<H>(gm + groups + b * (16 / (2 * H))), c);
        st(a + 16 * b, _mm256_blendv_epi8(vadd(x, t, c), vsub(x, t, c), hm));
    }
}

template <unsigned H>
KV_TARGET_AVX2 void intt_layer_in_register(uint16_t *a, size_t n, const uint16_t *igm, const V &c) {
    const size_t hm_groups = n / (2 * H);
    const __m256i hm = high_lanes<H>();
    for (size_t b = 0; b < n / 16; b++) {
        const __m256i r = ld(a + 16 * b), p = partner<H>(r);
        const __m256i x = _mm256_blendv_epi8(r, p, hm), y = _mm256_blendv_epi8(p, r, hm);
        const __m256i d = vmmul(vsub(x, y, c), spread<H>(igm + hm_groups + b * (16 / (2 * H))), c);
        st(a + 16 * b, _mm256_blendv_epi8(vadd(x, y, c), d, hm));
    }
}

}  // namespace

KV_TARGET_AVX2 void q16_ntt_avx2(uint16_t *a, unsigned logn) {
    const V c = consts();
    const size_t n = size_t{1} << logn;
    const uint16_t *gm = TABLES.gm;
    size_t t = n, groups = 1;
    for (; t >= 32; groups <<= 1, t >>= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const __m256i s = _mm256_set1_epi16(static_cast<short>(gm[groups + i]));
            for (size_t j = j1; j < j1 + ht; j += 16) {
                const __m256i u = ld(a + j);
                const __m256i v = vmmul(ld(a + j + ht), s, c);
                st(a + j, vadd(u, v, c));
                st(a + j + ht, vsub(u, v, c));
            }
        }
    }
    // Span 8 (t = 16): block i of 16 words is group i; two blocks at a time,
    // their low halves against their high halves.
    for (size_t i = 0; i < groups; i += 2) {
        const __m256i r0 = ld(a + 16 * i), r1 = ld(a + 16 * i + 16);
        const __m256i lo = _mm256_permute2x128_si256(r0, r1, 0x20);
        const __m256i hi = _mm256_permute2x128_si256(r0, r1, 0x31);
        const __m256i s = _mm256_setr_m128i(_mm_set1_epi16(static_cast<short>(gm[groups + i])),
                                            _mm_set1_epi16(static_cast<short>(gm[groups + i + 1])));
        const __m256i v = vmmul(hi, s, c);
        const __m256i x = vadd(lo, v, c), y = vsub(lo, v, c);
        st(a + 16 * i, _mm256_permute2x128_si256(x, y, 0x20));
        st(a + 16 * i + 16, _mm256_permute2x128_si256(x, y, 0x31));
    }
    ntt_layer_in_register<4>(a, n, gm, c);
    ntt_layer_in_register<2>(a, n, gm, c);
    ntt_layer_in_register<1>(a, n, gm, c);
}

KV_TARGET_AVX2 void q16_intt_avx2(uint16_t *a, unsigned logn) {
    const V c = consts();
    const size_t n = size_t{1} << logn;
    const uint16_t *igm = TABLES.igm;
    intt_layer_in_register<1>(a, n, igm, c);
    intt_layer_in_register<2>(a, n, igm, c);
    intt_layer_in_register<4>(a, n, igm, c);
    size_t t = 8, groups = n / 8;
    // Span 8: hm = groups / 2 groups of 16 words, two at a time.
    {
        const size_t hm = groups >> 1;
        for (size_t i = 0; i < hm; i += 2) {
            const __m256i r0 = ld(a + 16 * i), r1 = ld(a + 16 * i + 16);
            const __m256i lo = _mm256_permute2x128_si256(r0, r1, 0x20);
            const __m256i hi = _mm256_permute2x128_si256(r0, r1, 0x31);
            const __m256i s = _mm256_setr_m128i(_mm_set1_epi16(static_cast<short>(igm[hm + i])),
                                                _mm_set1_epi16(static_cast<short>(igm[hm + i + 1])));
            const __m256i x = vadd(lo, hi, c);
            const __m256i y = vmmul(vsub(lo, hi, c), s, c);
            st(a + 16 * i, _mm256_permute2x128_si256(x, y, 0x20));
            st(a + 16 * i + 16, _mm256_permute2x128_si256(x, y, 0x31));
        }
        groups >>= 1;
        t <<= 1;
    }
    for (; groups > 1; groups >>= 1, t <<= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const __m256i s = _mm256_set1_epi16(static_cast<short>(igm[hm + i]));
            for (size_t j = j1; j < j1 + t; j += 16) {
                const __m256i u = ld(a + j), v = ld(a + j + t);
                st(a + j, vadd(u, v, c));
                st(a + j + t, vmmul(vsub(u, v, c), s, c));
            }
        }
    }
}

KV_TARGET_AVX2 void q16_mul_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count) {
    const V c = consts();
    for (size_t i = 0; i < count; i += 16) st(a + i, vmmul(ld(a + i), ld(b + i), c));
}

KV_TARGET_AVX2 void q16_sub_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count) {
    const V c = consts();
    for (size_t i = 0; i < count; i += 16) st(a + i, vsub(ld(a + i), ld(b + i), c));
}

}  // namespace kv::hawk::q16
#endif
