// Eight residues modulo a 31-bit prime per AVX2 register: the lane-wise
// twins of mod31::add, sub and mmul (common/mod31.h), giving the same values.
// Montgomery products run on the even and the odd lanes separately
// (_mm256_mul_epu32); reductions into [0, p) use unsigned minima
// (min(x, x - p) equals the portable masked correction for x < 2p). Included
// only by kernels compiled for AVX2 (KV_TARGET_AVX2).
#pragma once

#include "common/cpu.h"
#include "common/mod31.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace kv::mod31::avx2 {

struct Consts {
    __m256i p, p0i;
};

KV_TARGET_AVX2 inline Consts consts(const Prime &m) {
    return {_mm256_set1_epi32(static_cast<int>(m.p)), _mm256_set1_epi32(static_cast<int>(m.p0i))};
}

KV_TARGET_AVX2 inline __m256i load(const uint32_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
KV_TARGET_AVX2 inline void store(uint32_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

KV_TARGET_AVX2 inline __m256i add(__m256i a, __m256i b, const Consts &c) {
    const __m256i s = _mm256_add_epi32(a, b);
    return _mm256_min_epu32(s, _mm256_sub_epi32(s, c.p));
}
KV_TARGET_AVX2 inline __m256i sub(__m256i a, __m256i b, const Consts &c) {
    const __m256i d = _mm256_sub_epi32(a, b);
    return _mm256_min_epu32(d, _mm256_add_epi32(d, c.p));
}
// mmul on each lane: (a b + w p) / 2^32 with w = a b p0i mod 2^32, then
// reduced from [0, 2p) into [0, p).
KV_TARGET_AVX2 inline __m256i mmul(__m256i a, __m256i b, const Consts &c) {
    const __m256i ze = _mm256_mul_epu32(a, b);
    const __m256i zo = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
    const __m256i we = _mm256_mul_epu32(ze, c.p0i);
    const __m256i wo = _mm256_mul_epu32(zo, c.p0i);
    const __m256i te = _mm256_add_epi64(ze, _mm256_mul_epu32(we, c.p));
    const __m256i to = _mm256_add_epi64(zo, _mm256_mul_epu32(wo, c.p));
    const __m256i r = _mm256_blend_epi32(_mm256_srli_epi64(te, 32), to, 0xAA);
    return _mm256_min_epu32(r, _mm256_sub_epi32(r, c.p));
}

}  // namespace kv::mod31::avx2
#endif
