// The AVX2 twins of the arithmetic modulo a 16-bit prime (common/modq16.h),
// as templates on the modulus: sixteen residues per register, Montgomery
// products from the unsigned 16-bit high and low products (by a twiddle,
// its Montgomery factor q^-1 w mod 2^16 comes from a table, which saves a
// product), sums and differences corrected by unsigned comparisons (exact
// for every q < 2^16). Each butterfly computes exactly what the portable one
// does (canonical residues in [0, q)), so the results are identical. The
// layers of groups of 256 words or more go two at a time through memory
// (radix 4); the spans 32 ... 1 run together on blocks of 128 words held in
// eight registers, layer by layer across four blocks of 32 so that their
// chains of dependent products overlap; within a block of 32 the spans 8, 4,
// 2 and 1 are regrouped between layers (regroup_avx2.h) so that every lane
// of every product and sum holds a useful butterfly. The widenings of signed
// bytes and the final scaling and centring take 16 words per step.
//
// Included only by the file of each scheme's native/x86_64/ that
// instantiates the twins for its modulus (KV_MODQ16_INSTANTIATE_AVX2), a
// translation unit apart from the dispatchers: GCC 12 drops a dispatcher's
// call to a twin whose body it has compiled in the same unit when induction
// variable optimisation has rewritten the twin's stores as offsets from a
// null base (its local pure-const analysis then takes them for unreachable
// null accesses and the twin for pure).
#pragma once
#include "common/cpu.h"
#include "common/modq16.h"
#include "common/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <cstring>

#include "common/native/x86_64/regroup_avx2.h"

namespace kv::modq16 {
namespace avx2 {

struct V {
    __m256i q, qinv;
};

template <class M>
KV_TARGET_AVX2 inline V consts() {
    return V{_mm256_set1_epi16(static_cast<short>(M::q)), _mm256_set1_epi16(static_cast<short>(M::qinv))};
}

KV_TARGET_AVX2 inline __m256i vmmul(__m256i a, __m256i b, const V &c) {
    const __m256i hi = _mm256_mulhi_epu16(a, b);
    const __m256i lo = _mm256_mullo_epi16(a, b);
    const __m256i m = _mm256_mullo_epi16(lo, c.qinv);
    const __m256i mq = _mm256_mulhi_epu16(m, c.q);
    const __m256i ge = _mm256_cmpeq_epi16(_mm256_max_epu16(hi, mq), hi);  // hi >= mq
    return _mm256_add_epi16(_mm256_sub_epi16(hi, mq), _mm256_andnot_si256(ge, c.q));
}

// a * w / R mod q for a twiddle w with wq = w q^-1 mod 2^16 (the Montgomery
// factor m = a w q^-1 mod 2^16 in one product): the same value as vmmul.
KV_TARGET_AVX2 inline __m256i vmmul_tw(__m256i a, __m256i w, __m256i wq, const V &c) {
    const __m256i hi = _mm256_mulhi_epu16(a, w);
    const __m256i mq = _mm256_mulhi_epu16(_mm256_mullo_epi16(a, wq), c.q);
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

// The spans 8, 4, 2 and 1 stay inside blocks of 32 words, held in two
// registers. Before the butterflies of span h the pair (x, y) is regrouped
// with units of h words (regroup<16 h>), so that x holds the 16 first words
// and y the 16 second words of the block's 16 butterflies of that span.
// From the natural order, the regroupings of the spans 8, 4, 2, 1 applied
// one after the other give the layouts of those spans in turn, and those of
// 1, 2, 4, 8 lead back. In the layout of span h the x lanes hold the groups
// of the block in the order (g, g+1, ...) each over h lanes, so the
// twiddles are the table's consecutive entries from the block's first
// group, each repeated h times (tw<H>).
template <unsigned H>
KV_TARGET_AVX2 inline void regroup(__m256i &x, __m256i &y) {
    kv::avx2::regroup<16 * H>(x, y);
}

// The 32 / 2H twiddles w[0 ..) of a block's groups for span H, each over H
// lanes: the words loaded into every 128-bit half (a broadcast load), then
// one byte shuffle spreads them (no lane-crossing permutation).
template <unsigned H>
KV_TARGET_AVX2 inline __m256i tw(const uint16_t *w) {
    if constexpr (H == 8) {
        int32_t v;
        std::memcpy(&v, w, 4);
        return _mm256_shuffle_epi8(_mm256_set1_epi32(v), _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                                                          2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3));
    } else if constexpr (H == 4) {
        int64_t v;
        std::memcpy(&v, w, 8);
        return _mm256_shuffle_epi8(_mm256_set1_epi64x(v), _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,
                                                                           4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7));
    } else if constexpr (H == 2) {
        const __m256i x = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(w)));
        return _mm256_shuffle_epi8(x, _mm256_setr_epi8(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 8, 9, 8, 9, 10, 11,
                                                       10, 11, 12, 13, 12, 13, 14, 15, 14, 15));
    } else {
        return ld(w);
    }
}

// Butterflies with the twiddle w (and its Montgomery factor wq) in every lane.
KV_TARGET_AVX2 inline void fwd_bf(__m256i &x, __m256i &y, __m256i w, __m256i wq, const V &c) {
    const __m256i t = vmmul_tw(y, w, wq, c);
    y = vsub(x, t, c);
    x = vadd(x, t, c);
}
KV_TARGET_AVX2 inline void inv_bf(__m256i &x, __m256i &y, __m256i w, __m256i wq, const V &c) {
    const __m256i d = vmmul_tw(vsub(x, y, c), w, wq, c);
    x = vadd(x, y, c);
    y = d;
}

// The twiddle k of a table and its Montgomery factor, in every lane.
KV_TARGET_AVX2 inline __m256i bc(const uint16_t *t, size_t k) { return _mm256_set1_epi16(static_cast<short>(t[k])); }

// Four blocks of 32 words (128 words), the pairs (x[p], y[p]) at base + 32p.
struct Quad {
    __m256i x[4], y[4];
};

// Four butterflies at once, step by step across them (the products of one
// step are independent, so that they issue together instead of waiting on
// each other's chains): forward (x, y) <- (x + y w, x - y w) and inverse
// (x, y) <- (x + y, (x - y) w), the same values as fwd_bf and inv_bf.
KV_TARGET_AVX2 inline void mmul4(__m256i *t, const __m256i *w, const __m256i *wq, const V &c) {
    __m256i hi[4], mq[4];
    for (unsigned p = 0; p < 4; p++) hi[p] = _mm256_mulhi_epu16(t[p], w[p]);
    for (unsigned p = 0; p < 4; p++) mq[p] = _mm256_mullo_epi16(t[p], wq[p]);
    for (unsigned p = 0; p < 4; p++) mq[p] = _mm256_mulhi_epu16(mq[p], c.q);
    for (unsigned p = 0; p < 4; p++) {
        const __m256i ge = _mm256_cmpeq_epi16(_mm256_max_epu16(hi[p], mq[p]), hi[p]);
        t[p] = _mm256_add_epi16(_mm256_sub_epi16(hi[p], mq[p]), _mm256_andnot_si256(ge, c.q));
    }
}
KV_TARGET_AVX2 inline void fwd_bf4(__m256i *x, __m256i *y, const __m256i *w, const __m256i *wq, const V &c) {
    __m256i t[4] = {y[0], y[1], y[2], y[3]};
    mmul4(t, w, wq, c);
    for (unsigned p = 0; p < 4; p++) {
        y[p] = vsub(x[p], t[p], c);
        x[p] = vadd(x[p], t[p], c);
    }
}
KV_TARGET_AVX2 inline void inv_bf4(__m256i *x, __m256i *y, const __m256i *w, const __m256i *wq, const V &c) {
    __m256i d[4];
    for (unsigned p = 0; p < 4; p++) {
        d[p] = vsub(x[p], y[p], c);
        x[p] = vadd(x[p], y[p], c);
    }
    mmul4(d, w, wq, c);
    for (unsigned p = 0; p < 4; p++) y[p] = d[p];
}

// The forward layer of span H (8, 4, 2 or 1) on the four blocks.
template <class M, unsigned H>
KV_TARGET_AVX2 inline void ntt_layer4(Quad &r, size_t n, size_t base, const V &c) {
    __m256i w[4], wq[4];
    for (unsigned p = 0; p < 4; p++) {
        regroup<H>(r.x[p], r.y[p]);
        const size_t k = (n + base + 32 * p) / (2 * H);
        w[p] = tw<H>(TABLES<M>.gm + k);
        wq[p] = tw<H>(TABLES<M>.gmq + k);
    }
    fwd_bf4(r.x, r.y, w, wq, c);
}
template <class M, unsigned H>
KV_TARGET_AVX2 inline void intt_layer4(Quad &r, size_t n, size_t base, const V &c) {
    __m256i w[4], wq[4];
    for (unsigned p = 0; p < 4; p++) {
        const size_t k = (n + base + 32 * p) / (2 * H);
        w[p] = tw<H>(TABLES<M>.igm + k);
        wq[p] = tw<H>(TABLES<M>.igmq + k);
    }
    inv_bf4(r.x, r.y, w, wq, c);
    for (unsigned p = 0; p < 4; p++) regroup<H>(r.x[p], r.y[p]);
}
template <unsigned H>
KV_TARGET_AVX2 inline void regroup4(Quad &r) {
    for (unsigned p = 0; p < 4; p++) regroup<H>(r.x[p], r.y[p]);
}

// What the forward transform does with its output: store it, store its
// slot products with m (mmul), or store those and subtract them from d.
enum class Out { plain, mul, mul_sub };

template <Out O>
KV_TARGET_AVX2 inline void put_out(uint16_t *a, size_t off, __m256i v, const uint16_t *m, uint16_t *d, const V &c) {
    if constexpr (O != Out::plain) v = vmmul(v, ld(m + off), c);
    st(a + off, v);
    if constexpr (O == Out::mul_sub) st(d + off, vsub(ld(d + off), v, c));
}

// The forward layers of spans 32, 16, 8, 4, 2, 1 on each block of 128 words,
// then the output as O says.
template <class M, Out O>
KV_TARGET_AVX2 KV_ALWAYS_INLINE void ntt_narrow(uint16_t *a, size_t n, const V &c, const uint16_t *m, uint16_t *d) {
    const uint16_t *gm = TABLES<M>.gm, *gmq = TABLES<M>.gmq;
    for (size_t b = 0; b < n; b += 128) {
        Quad r;
        for (unsigned p = 0; p < 4; p++) {
            r.x[p] = ld(a + b + 32 * p);
            r.y[p] = ld(a + b + 32 * p + 16);
        }
        // Span 32: groups of 64 words; span 16: groups of 32.
        const size_t k = (n + b) / 64;
        for (unsigned p = 0; p < 4; p += 2) {
            const __m256i w = bc(gm, k + p / 2), wq = bc(gmq, k + p / 2);
            fwd_bf(r.x[p], r.x[p + 1], w, wq, c);
            fwd_bf(r.y[p], r.y[p + 1], w, wq, c);
        }
        for (unsigned p = 0; p < 4; p++) fwd_bf(r.x[p], r.y[p], bc(gm, 2 * k + p), bc(gmq, 2 * k + p), c);
        ntt_layer4<M, 8>(r, n, b, c);
        ntt_layer4<M, 4>(r, n, b, c);
        ntt_layer4<M, 2>(r, n, b, c);
        ntt_layer4<M, 1>(r, n, b, c);
        regroup4<1>(r);
        regroup4<2>(r);
        regroup4<4>(r);
        regroup4<8>(r);
        for (unsigned p = 0; p < 4; p++) {
            put_out<O>(a, b + 32 * p, r.x[p], m, d, c);
            put_out<O>(a, b + 32 * p + 16, r.y[p], m, d, c);
        }
    }
}

// The inverse layers of spans 1, 2, 4, 8, 16, 32 on each block of 128 words.
template <class M>
KV_TARGET_AVX2 KV_ALWAYS_INLINE void intt_narrow(uint16_t *a, size_t n, const V &c) {
    const uint16_t *igm = TABLES<M>.igm, *igmq = TABLES<M>.igmq;
    for (size_t b = 0; b < n; b += 128) {
        Quad r;
        for (unsigned p = 0; p < 4; p++) {
            r.x[p] = ld(a + b + 32 * p);
            r.y[p] = ld(a + b + 32 * p + 16);
        }
        regroup4<8>(r);
        regroup4<4>(r);
        regroup4<2>(r);
        regroup4<1>(r);
        intt_layer4<M, 1>(r, n, b, c);
        intt_layer4<M, 2>(r, n, b, c);
        intt_layer4<M, 4>(r, n, b, c);
        intt_layer4<M, 8>(r, n, b, c);
        const size_t k = (n + b) / 64;
        for (unsigned p = 0; p < 4; p++) inv_bf(r.x[p], r.y[p], bc(igm, 2 * k + p), bc(igmq, 2 * k + p), c);
        for (unsigned p = 0; p < 4; p += 2) {
            const __m256i w = bc(igm, k + p / 2), wq = bc(igmq, k + p / 2);
            inv_bf(r.x[p], r.x[p + 1], w, wq, c);
            inv_bf(r.y[p], r.y[p + 1], w, wq, c);
        }
        for (unsigned p = 0; p < 4; p++) {
            st(a + b + 32 * p, r.x[p]);
            st(a + b + 32 * p + 16, r.y[p]);
        }
    }
}

// The forward NTT: the layers of groups of t >= 256 words two at a time
// (each 4-tuple a[j], a[j + t/4], a[j + t/2], a[j + 3t/4] through both), a
// last one of groups of 128 alone when their number is odd, then the narrow
// layers on blocks of 128 words and the output as O says.
template <class M, Out O>
KV_TARGET_AVX2 KV_ALWAYS_INLINE void ntt_out(uint16_t *a, unsigned logn, const uint16_t *m, uint16_t *d) {
    const V c = consts<M>();
    const size_t n = size_t{1} << logn;
    const uint16_t *gm = TABLES<M>.gm, *gmq = TABLES<M>.gmq;
    size_t t = n, groups = 1;
    for (; t >= 256; groups <<= 2, t >>= 2) {
        const size_t q4 = t >> 2;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const __m256i s1 = bc(gm, groups + i), s1q = bc(gmq, groups + i);
            const __m256i s2 = bc(gm, 2 * (groups + i)), s2q = bc(gmq, 2 * (groups + i));
            const __m256i s3 = bc(gm, 2 * (groups + i) + 1), s3q = bc(gmq, 2 * (groups + i) + 1);
            for (size_t j = j1; j < j1 + q4; j += 16) {
                __m256i x0 = ld(a + j), x1 = ld(a + j + q4), x2 = ld(a + j + 2 * q4), x3 = ld(a + j + 3 * q4);
                fwd_bf(x0, x2, s1, s1q, c);
                fwd_bf(x1, x3, s1, s1q, c);
                fwd_bf(x0, x1, s2, s2q, c);
                fwd_bf(x2, x3, s3, s3q, c);
                st(a + j, x0);
                st(a + j + q4, x1);
                st(a + j + 2 * q4, x2);
                st(a + j + 3 * q4, x3);
            }
        }
    }
    if (t == 128) {
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const __m256i s = bc(gm, groups + i), sq = bc(gmq, groups + i);
            for (size_t j = j1; j < j1 + 64; j += 16) {
                __m256i u = ld(a + j), v = ld(a + j + 64);
                fwd_bf(u, v, s, sq, c);
                st(a + j, u);
                st(a + j + 64, v);
            }
        }
    }
    ntt_narrow<M, O>(a, n, c, m, d);
}

// The residues of 16 signed bytes.
KV_TARGET_AVX2 inline __m256i widen16(const void *p, const V &c) {
    const __m256i v = _mm256_cvtepi8_epi16(_mm_loadu_si128(static_cast<const __m128i *>(p)));
    return _mm256_add_epi16(v, _mm256_and_si256(_mm256_srai_epi16(v, 15), c.q));
}

}  // namespace avx2

template <class M>
KV_TARGET_AVX2 void ntt_avx2(uint16_t *a, unsigned logn) {
    avx2::ntt_out<M, avx2::Out::plain>(a, logn, nullptr, nullptr);
}

template <class M>
KV_TARGET_AVX2 void ntt_mul_avx2(uint16_t *a, const uint16_t *m, unsigned logn) {
    avx2::ntt_out<M, avx2::Out::mul>(a, logn, m, nullptr);
}

template <class M>
KV_TARGET_AVX2 void ntt_mul_sub_avx2(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn) {
    avx2::ntt_out<M, avx2::Out::mul_sub>(a, logn, m, d);
}

// The inverse NTT: the narrow layers, then those of groups of 2t >= 256
// words two at a time (and a last one alone).
template <class M>
KV_TARGET_AVX2 void intt_avx2(uint16_t *a, unsigned logn) {
    using namespace avx2;
    const V c = consts<M>();
    const size_t n = size_t{1} << logn;
    const uint16_t *igm = TABLES<M>.igm, *igmq = TABLES<M>.igmq;
    intt_narrow<M>(a, n, c);
    size_t t = 64, groups = n / 64;  // pairs (j, j + t) in groups of 2t
    for (; groups >= 4; groups >>= 2, t <<= 2) {
        const size_t hm = groups >> 1, dt = t << 2;
        for (size_t i = 0, j1 = 0; i < hm / 2; i++, j1 += dt) {
            const __m256i s1 = bc(igm, hm + 2 * i), s1q = bc(igmq, hm + 2 * i);
            const __m256i s2 = bc(igm, hm + 2 * i + 1), s2q = bc(igmq, hm + 2 * i + 1);
            const __m256i s3 = bc(igm, hm / 2 + i), s3q = bc(igmq, hm / 2 + i);
            for (size_t j = j1; j < j1 + t; j += 16) {
                __m256i x0 = ld(a + j), x1 = ld(a + j + t), x2 = ld(a + j + 2 * t), x3 = ld(a + j + 3 * t);
                inv_bf(x0, x1, s1, s1q, c);
                inv_bf(x2, x3, s2, s2q, c);
                inv_bf(x0, x2, s3, s3q, c);
                inv_bf(x1, x3, s3, s3q, c);
                st(a + j, x0);
                st(a + j + t, x1);
                st(a + j + 2 * t, x2);
                st(a + j + 3 * t, x3);
            }
        }
    }
    if (groups == 2) {
        const __m256i s = bc(igm, 1), sq = bc(igmq, 1);
        for (size_t j = 0; j < t; j += 16) {
            __m256i u = ld(a + j), v = ld(a + j + t);
            inv_bf(u, v, s, sq, c);
            st(a + j, u);
            st(a + j + t, v);
        }
    }
}

template <class M>
KV_TARGET_AVX2 void mul_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count) {
    using namespace avx2;
    const V c = consts<M>();
    for (size_t i = 0; i < count; i += 16) st(a + i, vmmul(ld(a + i), ld(b + i), c));
}

template <class M>
KV_TARGET_AVX2 void sub_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count) {
    using namespace avx2;
    const V c = consts<M>();
    for (size_t i = 0; i < count; i += 16) st(a + i, vsub(ld(a + i), ld(b + i), c));
}

template <class M>
KV_TARGET_AVX2 void load8_avx2(uint16_t *a, const int8_t *src, size_t n) {
    using namespace avx2;
    const V c = consts<M>();
    for (size_t i = 0; i < n; i += 16) st(a + i, widen16(src + i, c));
}

template <class M>
KV_TARGET_AVX2 void load8_lower_avx2(uint16_t *a, size_t n) {
    // Bytes 16k ... 16k + 15 become words 16k ... 16k + 15 (bytes 32k ...
    // 32k + 31), which hold only bytes of blocks k and above: from the top
    // down, each block is loaded before its place is written over.
    using namespace avx2;
    const V c = consts<M>();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a);
    for (size_t k = n / 16; k-- > 0;) st(a + 16 * k, widen16(b + 16 * k, c));
}

template <class M>
KV_TARGET_AVX2 void load8_upper_avx2(uint16_t *a, size_t n) {
    // Bytes n + 16k ... become bytes 32k ... 32k + 31 < n + 16(k + 1): from
    // the bottom up, only blocks already loaded are written over.
    using namespace avx2;
    const V c = consts<M>();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a) + n;
    for (size_t k = 0; k < n / 16; k++) st(a + 16 * k, widen16(b + 16 * k, c));
}

template <class M>
KV_TARGET_AVX2 void centre_scaled_avx2(uint16_t *x, unsigned logn) {
    using namespace avx2;
    const V c = consts<M>();
    const size_t n = size_t{1} << logn;
    const __m256i s = _mm256_set1_epi16(static_cast<short>(TABLES<M>.scale[logn]));
    const __m256i half1 = _mm256_set1_epi16(static_cast<short>(M::q / 2 + 1));
    for (size_t i = 0; i < n; i += 16) {
        const __m256i v = vmmul(ld(x + i), s, c);
        const __m256i over = _mm256_cmpeq_epi16(_mm256_max_epu16(v, half1), v);  // v > q/2
        st(x + i, _mm256_sub_epi16(v, _mm256_and_si256(over, c.q)));
    }
}

}  // namespace kv::modq16
#endif

// The AVX2 twins of common/native/x86_64/kernels.h for the modulus M (a
// Modulus<q, zeta> type named at namespace scope), at global scope; nothing
// where the vector kernels are not built.
#if KV_HAVE_AVX2_KERNELS
#define KV_MODQ16_INSTANTIATE_AVX2(M)                                                       \
    template void kv::modq16::ntt_avx2<M>(uint16_t *, unsigned);                            \
    template void kv::modq16::intt_avx2<M>(uint16_t *, unsigned);                           \
    template void kv::modq16::ntt_mul_avx2<M>(uint16_t *, const uint16_t *, unsigned);      \
    template void kv::modq16::ntt_mul_sub_avx2<M>(uint16_t *, const uint16_t *, uint16_t *, unsigned); \
    template void kv::modq16::mul_pointwise_avx2<M>(uint16_t *, const uint16_t *, size_t);  \
    template void kv::modq16::sub_pointwise_avx2<M>(uint16_t *, const uint16_t *, size_t);  \
    template void kv::modq16::load8_avx2<M>(uint16_t *, const int8_t *, size_t);           \
    template void kv::modq16::load8_lower_avx2<M>(uint16_t *, size_t);                      \
    template void kv::modq16::load8_upper_avx2<M>(uint16_t *, size_t);                      \
    template void kv::modq16::centre_scaled_avx2<M>(uint16_t *, unsigned);
#else
#define KV_MODQ16_INSTANTIATE_AVX2(M)
#endif
