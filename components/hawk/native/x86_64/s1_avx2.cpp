// s1 of a HAWK signing attempt in AVX2 (twin of make_s1_portable,
// components/hawk/s1_kernel.h): the first nonzero coefficient's sign from bit
// masks of 64 coefficients at a time (its lowest set bit isolated by
// x & -x, no scan), then s1, the range test and the encoding length eight
// lanes at a time. The same s1 and verdict as the portable kernel; no branch
// or index on w1.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/ct.h"

namespace kv::hawk {

KV_TARGET_AVX2 uint32_t make_s1_avx2(const int32_t *w1, const uint64_t *h1, size_t n, unsigned low,
                                     unsigned high, size_t cap_bits, int16_t *s1) {
    const __m256i zero = _mm256_setzero_si256();
    uint64_t found = 0, negm = 0;
    for (size_t b = 0; b < n; b += 64) {
        uint64_t nz = 0, ng = 0;
        for (unsigned q = 0; q < 8; q++) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w1 + b + 8 * q));
            const uint32_t zm = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, zero))));
            const uint32_t sg = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(v)));
            nz |= static_cast<uint64_t>(~zm & 0xFFu) << (8 * q);
            ng |= static_cast<uint64_t>(sg) << (8 * q);
        }
        const uint64_t any = ct::mask_nonzero64(nz);
        const uint64_t neg = ct::mask_nonzero64(ng & nz & (0 - nz));  // sign of the block's first nonzero
        negm |= ~found & any & neg;
        found |= any;
    }
    const __m256i sm = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(negm)));
    const __m256i lim = _mm256_set1_epi32(1 << high);
    const __m256i lim1 = _mm256_set1_epi32((1 << high) - 1);
    const __m256i bitsel = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m128i lowc = _mm_cvtsi32_si128(static_cast<int>(low));
    __m256i bad = zero, enc = zero;
    for (size_t i = 0; i < n; i += 16) {
        __m256i s[2];
        for (unsigned h = 0; h < 2; h++) {
            const size_t k = i + 8 * h;
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w1 + k));
            const __m256i w = _mm256_sub_epi32(_mm256_xor_si256(v, sm), sm);
            const __m256i hbyte = _mm256_set1_epi32(static_cast<int>((h1[k >> 6] >> (k & 63)) & 0xFF));
            const __m256i hb = _mm256_srli_epi32(_mm256_cmpeq_epi32(_mm256_and_si256(hbyte, bitsel), bitsel), 31);
            const __m256i x = _mm256_srai_epi32(_mm256_sub_epi32(hb, w), 1);
            bad = _mm256_or_si256(bad, _mm256_or_si256(_mm256_add_epi32(x, lim), _mm256_sub_epi32(lim1, x)));
            enc = _mm256_add_epi32(enc, _mm256_srl_epi32(_mm256_xor_si256(x, _mm256_srai_epi32(x, 31)), lowc));
            s[h] = x;
        }
        // The low 16 bits of each lane, as the portable kernel's conversion.
        const __m256i low16 = _mm256_set1_epi32(0xFFFF);
        const __m256i p = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(_mm256_and_si256(s[0], low16), _mm256_and_si256(s[1], low16)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(s1 + i), p);
    }
    const uint32_t out_of_range = (0u - static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(bad)))) >> 31;
    __m128i e4 = _mm_add_epi32(_mm256_castsi256_si128(enc), _mm256_extracti128_si256(enc, 1));
    e4 = _mm_add_epi32(e4, _mm_shuffle_epi32(e4, 0x4E));
    e4 = _mm_add_epi32(e4, _mm_shuffle_epi32(e4, 0xB1));
    const size_t enc_bits = n * (low + 2) + static_cast<uint32_t>(_mm_cvtsi128_si32(e4));
    return out_of_range | static_cast<uint32_t>((static_cast<uint64_t>(cap_bits) - enc_bits) >> 63);
}

}  // namespace kv::hawk
#endif
