// BaseSampler's comparison in AVX2, for the AVX2 twins of SamplerZ and
// ffSampling (native/x86_64/sampler_avx2.cpp, ffsampling_avx2.cpp): the
// 72-bit value and the 18 table entries cut into three 24-bit limbs, one
// entry per 32-bit lane (three registers; the six spare lanes compare
// against 0 and never count); the borrow of u - RCDT[i] runs through the
// limbs with arithmetic shifts, and the lanes' final borrows (-1 when
// u < RCDT[i]) are summed. No branch or index on u. Include after
// components/falcon/sampler_body.h, only where KV_HAVE_AVX2_KERNELS.
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "components/falcon/sampler_body.h"

namespace kv::falcon {
namespace {

// Limb k (24 bits, k = 0 least significant) of every entry, 24 lanes.
struct RcdtLimbs {
    alignas(32) int32_t limb[3][24];
};
constexpr RcdtLimbs make_limbs() {
    RcdtLimbs t{};
    for (int i = 0; i < 18; i++) {
        t.limb[0][i] = static_cast<int32_t>(RCDT[i].lo & 0xFFFFFF);
        t.limb[1][i] = static_cast<int32_t>((RCDT[i].lo >> 24) & 0xFFFFFF);
        t.limb[2][i] = static_cast<int32_t>((RCDT[i].hi << 16) | (RCDT[i].lo >> 48));
    }
    return t;
}
constexpr RcdtLimbs LIMBS = make_limbs();

KV_TARGET_AVX2 KV_ALWAYS_INLINE int32_t rcdt_count_avx2(const uint8_t b[9]) {
    const __m256i u2 = _mm256_set1_epi32((b[0] << 16) | (b[1] << 8) | b[2]);
    const __m256i u1 = _mm256_set1_epi32((b[3] << 16) | (b[4] << 8) | b[5]);
    const __m256i u0 = _mm256_set1_epi32((b[6] << 16) | (b[7] << 8) | b[8]);
    __m256i acc = _mm256_setzero_si256();
    for (int g = 0; g < 3; g++) {
        const __m256i r0 = _mm256_load_si256(reinterpret_cast<const __m256i *>(LIMBS.limb[0] + 8 * g));
        const __m256i r1 = _mm256_load_si256(reinterpret_cast<const __m256i *>(LIMBS.limb[1] + 8 * g));
        const __m256i r2 = _mm256_load_si256(reinterpret_cast<const __m256i *>(LIMBS.limb[2] + 8 * g));
        const __m256i c0 = _mm256_srai_epi32(_mm256_sub_epi32(u0, r0), 31);
        const __m256i c1 = _mm256_srai_epi32(_mm256_add_epi32(_mm256_sub_epi32(u1, r1), c0), 31);
        const __m256i c2 = _mm256_srai_epi32(_mm256_add_epi32(_mm256_sub_epi32(u2, r2), c1), 31);
        acc = _mm256_add_epi32(acc, c2);
    }
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return -_mm_cvtsi128_si32(s);
}

}  // namespace
}  // namespace kv::falcon
