// The 31-bit-prime NTT, inverse NTT and pointwise products of common/mod31.h
// in AVX2, eight residues per register (lane arithmetic in mod31_avx2.h);
// twins of the portable kernels in common/mod31.cpp with bit-identical
// outputs. Butterflies at distance 8 and
// more work between registers with one broadcast twiddle; distances 4, 2 and
// 1 regroup two registers (128-bit halves, 64-bit pairs, 32-bit words:
// regroup_avx2.h) so that one register holds the u and the other the v of
// eight butterflies.
// Constant time: no branch or index depends on the residues.
#include "common/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/native/x86_64/mod31_avx2.h"
#include "common/native/x86_64/regroup_avx2.h"

namespace kv::mod31 {
namespace {

using namespace avx2;

// The twiddles of the 16 / (2 D) butterfly groups held by two registers, in
// v's lane order; tw points at the first group's twiddle.
template <int D>
KV_TARGET_AVX2 inline __m256i lane_twiddles(const uint32_t *tw) {
    if constexpr (D == 4) {
        const __m256i t = _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(tw)));
        return _mm256_permutevar8x32_epi32(t, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    } else if constexpr (D == 2) {
        const __m256i t = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(tw)));
        return _mm256_permutevar8x32_epi32(t, _mm256_setr_epi32(0, 0, 2, 2, 1, 1, 3, 3));
    } else {
        return _mm256_permutevar8x32_epi32(load(tw), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }
}

template <int D>
KV_TARGET_AVX2 inline void ntt_small(uint32_t *a, size_t n, const uint32_t *gm, const Consts &c) {
    const size_t groups = n / (2 * D);
    for (size_t j = 0; j < n; j += 16) {
        __m256i u = load(a + j), v = load(a + j + 8);
        kv::avx2::regroup<32 * D>(u, v);
        const __m256i t = mmul(v, lane_twiddles<D>(gm + groups + j / (2 * D)), c);
        __m256i x = add(u, t, c), y = sub(u, t, c);
        kv::avx2::regroup<32 * D>(x, y);
        store(a + j, x);
        store(a + j + 8, y);
    }
}

template <int D>
KV_TARGET_AVX2 inline void intt_small(uint32_t *a, size_t n, const uint32_t *igm, const Consts &c) {
    const size_t hm = n / (2 * D);
    for (size_t j = 0; j < n; j += 16) {
        __m256i u = load(a + j), v = load(a + j + 8);
        kv::avx2::regroup<32 * D>(u, v);
        __m256i s = add(u, v, c);
        __m256i d = mmul(sub(u, v, c), lane_twiddles<D>(igm + hm + j / (2 * D)), c);
        kv::avx2::regroup<32 * D>(s, d);
        store(a + j, s);
        store(a + j + 8, d);
    }
}

}  // namespace

KV_TARGET_AVX2 void ntt_avx2(uint32_t *a, unsigned logn, const uint32_t *gm, const Prime &m) {
    const Consts c = consts(m);
    const size_t n = size_t{1} << logn;
    size_t t = n;
    size_t groups = 1;
    for (; t > 8; groups <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const __m256i s = _mm256_set1_epi32(static_cast<int>(gm[groups + i]));
            for (size_t j = j1; j < j1 + ht; j += 8) {
                const __m256i u = load(a + j);
                const __m256i v = mmul(load(a + j + ht), s, c);
                store(a + j, add(u, v, c));
                store(a + j + ht, sub(u, v, c));
            }
        }
        t = ht;
    }
    ntt_small<4>(a, n, gm, c);
    ntt_small<2>(a, n, gm, c);
    ntt_small<1>(a, n, gm, c);
}

KV_TARGET_AVX2 void intt_avx2(uint32_t *a, unsigned logn, const uint32_t *igm, const Prime &m) {
    const Consts c = consts(m);
    const size_t n = size_t{1} << logn;
    intt_small<1>(a, n, igm, c);
    intt_small<2>(a, n, igm, c);
    intt_small<4>(a, n, igm, c);
    size_t t = 8;
    for (size_t groups = n >> 3; groups > 1; groups >>= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const __m256i s = _mm256_set1_epi32(static_cast<int>(igm[hm + i]));
            for (size_t j = j1; j < j1 + t; j += 8) {
                const __m256i u = load(a + j), v = load(a + j + t);
                store(a + j, add(u, v, c));
                store(a + j + t, mmul(sub(u, v, c), s, c));
            }
        }
        t = dt;
    }
}

KV_TARGET_AVX2 void mul_pointwise_avx2(uint32_t *a, const uint32_t *b, size_t count, const Prime &m) {
    const Consts c = consts(m);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) store(a + i, mmul(load(a + i), load(b + i), c));
    for (; i < count; i++) a[i] = mod31::mmul(a[i], b[i], m);
}

KV_TARGET_AVX2 void mul_scalar_avx2(uint32_t *a, uint32_t b, size_t count, const Prime &m) {
    const Consts c = consts(m);
    const __m256i bv = _mm256_set1_epi32(static_cast<int>(b));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) store(a + i, mmul(load(a + i), bv, c));
    for (; i < count; i++) a[i] = mod31::mmul(a[i], b, m);
}

}  // namespace kv::mod31
#endif
