// NTT and pointwise arithmetic modulo q = 61441 in AVX2 (twins of the
// portable kernels of components/hawk/modq16.h): sixteen residues per
// register, Montgomery products from the unsigned 16-bit high and low
// products, sums and differences corrected by unsigned comparisons. Each
// butterfly computes exactly what the portable one does (canonical residues
// in [0, q)), so the results are identical. Layers whose butterflies span 16
// words or more take whole registers; the spans 8, 4, 2 and 1 run together on
// blocks of 32 words, regrouped between layers so that every lane of every
// product and sum holds a useful butterfly. The widenings of signed bytes and
// the final scaling and centring take 16 words per step.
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

// The spans 8, 4, 2 and 1 stay inside blocks of 32 words, held in two
// registers. Before the butterflies of span h the pair (x, y) is regrouped so
// that x holds the 16 first words and y the 16 second words of the block's 16
// butterflies of that span; each regrouping swaps the upper element of every
// unit of x with the lower element of the same unit of y (units of 128, 64,
// 32 and 16 bits for the spans 8, 4, 2 and 1), and is its own inverse. From
// the natural order, the regroupings S8, S4, S2, S1 applied one after the
// other give the layouts of the spans 8, 4, 2, 1 in turn, and S1, S2, S4, S8
// lead back. In the layout of span h the x lanes hold the groups of the block
// in the order (g, g+1, ...) each over h lanes, so the twiddles are the
// table's consecutive entries from the block's first group, each repeated h
// times (tw<H>).
template <unsigned H>
KV_TARGET_AVX2 inline void regroup(__m256i &x, __m256i &y) {
    __m256i a, b;
    if constexpr (H == 8) {
        a = _mm256_permute2x128_si256(x, y, 0x20);
        b = _mm256_permute2x128_si256(x, y, 0x31);
    } else if constexpr (H == 4) {
        a = _mm256_unpacklo_epi64(x, y);
        b = _mm256_unpackhi_epi64(x, y);
    } else if constexpr (H == 2) {
        a = _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xAA);
        b = _mm256_blend_epi32(_mm256_srli_epi64(x, 32), y, 0xAA);
    } else {
        a = _mm256_blend_epi16(x, _mm256_slli_epi32(y, 16), 0xAA);
        b = _mm256_blend_epi16(_mm256_srli_epi32(x, 16), y, 0xAA);
    }
    x = a;
    y = b;
}

// The 32 / 2H twiddles w[0 ..) of a block's groups for span H, each over H lanes.
template <unsigned H>
KV_TARGET_AVX2 inline __m256i tw(const uint16_t *w) {
    if constexpr (H == 8) {
        return _mm256_setr_m128i(_mm_set1_epi16(static_cast<short>(w[0])), _mm_set1_epi16(static_cast<short>(w[1])));
    } else if constexpr (H == 4) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w));
        const __m128i xx = _mm_unpacklo_epi16(x, x);  // a a b b c c d d
        return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(xx), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    } else if constexpr (H == 2) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w));
        return _mm256_setr_m128i(_mm_unpacklo_epi16(x, x), _mm_unpackhi_epi16(x, x));
    } else {
        return ld(w);
    }
}

template <unsigned H>
KV_TARGET_AVX2 inline void ntt_bf(__m256i &x, __m256i &y, const uint16_t *gm, size_t n, size_t base, const V &c) {
    const __m256i t = vmmul(y, tw<H>(gm + (n + base) / (2 * H)), c);
    y = vsub(x, t, c);
    x = vadd(x, t, c);
}

template <unsigned H>
KV_TARGET_AVX2 inline void intt_bf(__m256i &x, __m256i &y, const uint16_t *igm, size_t n, size_t base, const V &c) {
    const __m256i d = vmmul(vsub(x, y, c), tw<H>(igm + (n + base) / (2 * H)), c);
    x = vadd(x, y, c);
    y = d;
}

// The forward layers of spans 8, 4, 2, 1 on each block of 32 words.
KV_TARGET_AVX2 void ntt_narrow(uint16_t *a, size_t n, const uint16_t *gm, const V &c) {
    for (size_t b = 0; b < n; b += 32) {
        __m256i x = ld(a + b), y = ld(a + b + 16);
        regroup<8>(x, y);
        ntt_bf<8>(x, y, gm, n, b, c);
        regroup<4>(x, y);
        ntt_bf<4>(x, y, gm, n, b, c);
        regroup<2>(x, y);
        ntt_bf<2>(x, y, gm, n, b, c);
        regroup<1>(x, y);
        ntt_bf<1>(x, y, gm, n, b, c);
        regroup<1>(x, y);
        regroup<2>(x, y);
        regroup<4>(x, y);
        regroup<8>(x, y);
        st(a + b, x);
        st(a + b + 16, y);
    }
}

// The inverse layers of spans 1, 2, 4, 8 on each block of 32 words.
KV_TARGET_AVX2 void intt_narrow(uint16_t *a, size_t n, const uint16_t *igm, const V &c) {
    for (size_t b = 0; b < n; b += 32) {
        __m256i x = ld(a + b), y = ld(a + b + 16);
        regroup<8>(x, y);
        regroup<4>(x, y);
        regroup<2>(x, y);
        regroup<1>(x, y);
        intt_bf<1>(x, y, igm, n, b, c);
        regroup<1>(x, y);
        intt_bf<2>(x, y, igm, n, b, c);
        regroup<2>(x, y);
        intt_bf<4>(x, y, igm, n, b, c);
        regroup<4>(x, y);
        intt_bf<8>(x, y, igm, n, b, c);
        regroup<8>(x, y);
        st(a + b, x);
        st(a + b + 16, y);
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
    ntt_narrow(a, n, gm, c);
}

KV_TARGET_AVX2 void q16_intt_avx2(uint16_t *a, unsigned logn) {
    const V c = consts();
    const size_t n = size_t{1} << logn;
    const uint16_t *igm = TABLES.igm;
    intt_narrow(a, n, igm, c);
    size_t t = 16, groups = n / 16;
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

namespace {

// The residues of 16 signed bytes.
KV_TARGET_AVX2 inline __m256i widen16(const void *p, const V &c) {
    const __m256i v = _mm256_cvtepi8_epi16(_mm_loadu_si128(static_cast<const __m128i *>(p)));
    return _mm256_add_epi16(v, _mm256_and_si256(_mm256_srai_epi16(v, 15), c.q));
}

}  // namespace

KV_TARGET_AVX2 void q16_load8_lower_avx2(uint16_t *a, size_t n) {
    // Bytes 16k ... 16k + 15 become words 16k ... 16k + 15 (bytes 32k ...
    // 32k + 31), which hold only bytes of blocks k and above: from the top
    // down, each block is loaded before its place is written over.
    const V c = consts();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a);
    for (size_t k = n / 16; k-- > 0;) st(a + 16 * k, widen16(b + 16 * k, c));
}

KV_TARGET_AVX2 void q16_load8_upper_avx2(uint16_t *a, size_t n) {
    // Bytes n + 16k ... become bytes 32k ... 32k + 31 < n + 16(k + 1): from
    // the bottom up, only blocks already loaded are written over.
    const V c = consts();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a) + n;
    for (size_t k = 0; k < n / 16; k++) st(a + 16 * k, widen16(b + 16 * k, c));
}

KV_TARGET_AVX2 void q16_load8_avx2(uint16_t *a, const int8_t *src, size_t n) {
    const V c = consts();
    for (size_t i = 0; i < n; i += 16) st(a + i, widen16(src + i, c));
}

KV_TARGET_AVX2 void q16_centre_scaled_avx2(uint16_t *x, unsigned logn) {
    const V c = consts();
    const size_t n = size_t{1} << logn;
    const __m256i s = _mm256_set1_epi16(static_cast<short>(TABLES.scale[logn]));
    const __m256i half1 = _mm256_set1_epi16(static_cast<short>(Q / 2 + 1));
    for (size_t i = 0; i < n; i += 16) {
        const __m256i v = vmmul(ld(x + i), s, c);
        const __m256i over = _mm256_cmpeq_epi16(_mm256_max_epu16(v, half1), v);  // v > q/2
        st(x + i, _mm256_sub_epi16(v, _mm256_and_si256(over, c.q)));
    }
}

}  // namespace kv::hawk::q16
#endif
