// The regrouping of two AVX2 registers between the layers of a vectorised
// transform, for butterflies closer together than a register holds: with
// units of BITS bits (16, 32, 64 or 128) taken in pairs, x receives the
// lower unit of each pair of x and of y, and y the upper units. When x and
// y hold the words of a block in order and the butterflies of a layer pair
// words one unit apart, x then holds the first and y the second words of
// the butterflies, each in the same lane; the regrouping is its own inverse,
// so applying it again after the butterflies restores the order. Used by
// the NTTs of common/mod31.h and common/modq16.h and HAWK's fixed-point FFT.
// Included only by kernels compiled for AVX2 (KV_TARGET_AVX2).
#pragma once

#include "common/cpu.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace kv::avx2 {

template <unsigned BITS>
KV_TARGET_AVX2 inline void regroup(__m256i &x, __m256i &y) {
    static_assert(BITS == 16 || BITS == 32 || BITS == 64 || BITS == 128);
    __m256i a, b;
    if constexpr (BITS == 128) {
        a = _mm256_permute2x128_si256(x, y, 0x20);
        b = _mm256_permute2x128_si256(x, y, 0x31);
    } else if constexpr (BITS == 64) {
        a = _mm256_unpacklo_epi64(x, y);
        b = _mm256_unpackhi_epi64(x, y);
    } else if constexpr (BITS == 32) {
        a = _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xAA);
        b = _mm256_blend_epi32(_mm256_srli_epi64(x, 32), y, 0xAA);
    } else {
        a = _mm256_blend_epi16(x, _mm256_slli_epi32(y, 16), 0xAA);
        b = _mm256_blend_epi16(_mm256_srli_epi32(x, 16), y, 0xAA);
    }
    x = a;
    y = b;
}

}  // namespace kv::avx2
#endif
