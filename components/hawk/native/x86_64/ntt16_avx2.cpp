// The 16-bit-prime transforms of components/hawk/ntt16.h in AVX2, sixteen
// residues per register: twins of the portable kernels with the same 16-bit
// operations (mullo / mulhi / mulhrs), hence identical results. Butterflies at
// distance 16 and more work between registers with one broadcast twiddle;
// distances 8, 4, 2 and 1 regroup two registers (128-bit halves, 64-bit,
// 32-bit and 16-bit words) so that one register holds the u and the other the
// v of sixteen butterflies, with the twiddles of their groups spread over the
// lanes by one byte shuffle. Constant time: no branch or index depends on the
// residues.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <cstring>

namespace kv::hawk {
namespace {

struct C16 {
    __m256i q, qinv, bv, bround;
};

KV_TARGET_AVX2 inline C16 consts(const Q16 &m) {
    return {_mm256_set1_epi16(m.q), _mm256_set1_epi16(m.qinv), _mm256_set1_epi16(m.bv), _mm256_set1_epi16(m.bround)};
}
KV_TARGET_AVX2 inline __m256i load(const int16_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
KV_TARGET_AVX2 inline void store(int16_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

// a w / R (wq = w q^-1 mod 2^16).
KV_TARGET_AVX2 inline __m256i mont(__m256i a, __m256i w, __m256i wq, const C16 &c) {
    return _mm256_sub_epi16(_mm256_mulhi_epi16(a, w), _mm256_mulhi_epi16(_mm256_mullo_epi16(a, wq), c.q));
}
KV_TARGET_AVX2 inline __m256i reduce(__m256i a, const C16 &c) {
    const __m256i t = _mm256_mulhrs_epi16(_mm256_mulhi_epi16(a, c.bv), c.bround);
    return _mm256_sub_epi16(a, _mm256_mullo_epi16(t, c.q));
}

// Regrouping of x, y into u (first halves of the butterflies) and v (second
// halves) for distance D; the same function takes (u, v) back to (x, y).
template <int D>
KV_TARGET_AVX2 inline void split(__m256i x, __m256i y, __m256i &u, __m256i &v) {
    if constexpr (D == 8) {
        u = _mm256_permute2x128_si256(x, y, 0x20);
        v = _mm256_permute2x128_si256(x, y, 0x31);
    } else if constexpr (D == 4) {
        u = _mm256_unpacklo_epi64(x, y);
        v = _mm256_unpackhi_epi64(x, y);
    } else if constexpr (D == 2) {
        u = _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xAA);
        v = _mm256_blend_epi32(_mm256_srli_epi64(x, 32), y, 0xAA);
    } else {
        u = _mm256_blend_epi16(x, _mm256_slli_epi32(y, 16), 0xAA);
        v = _mm256_blend_epi16(_mm256_srli_epi32(x, 16), y, 0xAA);
    }
}

// The twiddles of the 32 / (2 D) groups of two registers (tw: the first
// group's), in the lane order of v after split<D>: group k of x and group k
// of y alternate at the granularity of split<D>.
template <int D>
KV_TARGET_AVX2 inline __m256i lane_twiddles(const int16_t *tw) {
    if constexpr (D == 8) {
        // Groups 0 (lanes 0-7), 1 (lanes 8-15).
        int32_t w2;
        std::memcpy(&w2, tw, sizeof w2);
        const __m256i t = _mm256_set1_epi32(w2);
        return _mm256_shuffle_epi8(t, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,  //
                                                       2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3));
    } else if constexpr (D == 4) {
        // Groups 0, 2 | 1, 3, four lanes each.
        long long w4;
        std::memcpy(&w4, tw, sizeof w4);
        const __m256i t = _mm256_set1_epi64x(w4);
        return _mm256_shuffle_epi8(t, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,  //
                                                       2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7));
    } else if constexpr (D == 2) {
        // Groups 0, 4, 1, 5 | 2, 6, 3, 7, two lanes each.
        const __m256i t = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(tw)));
        return _mm256_shuffle_epi8(t, _mm256_setr_epi8(0, 1, 0, 1, 8, 9, 8, 9, 2, 3, 2, 3, 10, 11, 10, 11,  //
                                                       4, 5, 4, 5, 12, 13, 12, 13, 6, 7, 6, 7, 14, 15, 14, 15));
    } else {
        // Groups 0, 8, 1, 9, 2, 10, 3, 11 | 4, 12, 5, 13, 6, 14, 7, 15.
        const __m256i t = _mm256_permute4x64_epi64(load(tw), 0xD8);  // groups 0-3, 8-11 | 4-7, 12-15
        return _mm256_shuffle_epi8(t, _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                                       0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    }
}

template <int D>
KV_TARGET_AVX2 inline void ntt_small(int16_t *a, size_t n, const Q16 &m, const C16 &c) {
    const size_t groups = n / (2 * D);
    for (size_t j = 0; j < n; j += 32) {
        __m256i u, v;
        split<D>(load(a + j), load(a + j + 16), u, v);
        const size_t k = groups + j / (2 * D);
        const __m256i t = mont(v, lane_twiddles<D>(m.g + k), lane_twiddles<D>(m.gq + k), c);
        __m256i x, y;
        split<D>(reduce(_mm256_add_epi16(u, t), c), reduce(_mm256_sub_epi16(u, t), c), x, y);
        store(a + j, x);
        store(a + j + 16, y);
    }
}

template <int D>
KV_TARGET_AVX2 inline void intt_small(int16_t *a, size_t n, const Q16 &m, const C16 &c) {
    const size_t hm = n / (2 * D);
    for (size_t j = 0; j < n; j += 32) {
        __m256i u, v;
        split<D>(load(a + j), load(a + j + 16), u, v);
        const size_t k = hm + j / (2 * D);
        const __m256i s = reduce(_mm256_add_epi16(u, v), c);
        const __m256i d =
            reduce(mont(_mm256_sub_epi16(u, v), lane_twiddles<D>(m.ig + k), lane_twiddles<D>(m.igq + k), c), c);
        __m256i x, y;
        split<D>(s, d, x, y);
        store(a + j, x);
        store(a + j + 16, y);
    }
}

}  // namespace

KV_TARGET_AVX2 void ntt16_avx2(int16_t *a, unsigned logn, const Q16 &m) {
    const C16 c = consts(m);
    const size_t n = size_t{1} << logn;
    size_t t = n;
    size_t groups = 1;
    for (; t > 16; groups <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const __m256i w = _mm256_set1_epi16(m.g[groups + i]), wq = _mm256_set1_epi16(m.gq[groups + i]);
            for (size_t j = j1; j < j1 + ht; j += 16) {
                const __m256i u = load(a + j);
                const __m256i v = mont(load(a + j + ht), w, wq, c);
                store(a + j, reduce(_mm256_add_epi16(u, v), c));
                store(a + j + ht, reduce(_mm256_sub_epi16(u, v), c));
            }
        }
        t = ht;
    }
    ntt_small<8>(a, n, m, c);
    ntt_small<4>(a, n, m, c);
    ntt_small<2>(a, n, m, c);
    ntt_small<1>(a, n, m, c);
}

KV_TARGET_AVX2 void intt16_avx2(int16_t *a, unsigned logn, const Q16 &m) {
    const C16 c = consts(m);
    const size_t n = size_t{1} << logn;
    intt_small<1>(a, n, m, c);
    intt_small<2>(a, n, m, c);
    intt_small<4>(a, n, m, c);
    intt_small<8>(a, n, m, c);
    size_t t = 16;
    for (size_t groups = n >> 4; groups > 1; groups >>= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const __m256i w = _mm256_set1_epi16(m.ig[hm + i]), wq = _mm256_set1_epi16(m.igq[hm + i]);
            for (size_t j = j1; j < j1 + t; j += 16) {
                const __m256i u = load(a + j), v = load(a + j + t);
                store(a + j, reduce(_mm256_add_epi16(u, v), c));
                store(a + j + t, reduce(mont(_mm256_sub_epi16(u, v), w, wq, c), c));
            }
        }
        t = dt;
    }
    const __m256i s = _mm256_set1_epi16(m.scale[logn]), sq = _mm256_set1_epi16(m.scale_q[logn]);
    for (size_t j = 0; j < n; j += 16) store(a + j, mont(load(a + j), s, sq, c));
}

KV_TARGET_AVX2 void mul_sub16_avx2(int16_t *a, const int16_t *b, const int16_t *c16, const int16_t *d, size_t n,
                                   const Q16 &m) {
    const C16 c = consts(m);
    for (size_t i = 0; i < n; i += 16) {
        const __m256i bv = load(b + i), dv = load(d + i);
        const __m256i x = mont(load(a + i), bv, _mm256_mullo_epi16(bv, c.qinv), c);
        const __m256i y = mont(load(c16 + i), dv, _mm256_mullo_epi16(dv, c.qinv), c);
        store(a + i, reduce(_mm256_sub_epi16(x, y), c));
    }
}

}  // namespace kv::hawk
#endif
