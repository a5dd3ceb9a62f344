// s1 of a HAWK signing attempt in AVX2 (twin of make_s1_portable,
// components/hawk/s1_kernel.h), sixteen coefficients per register: the first
// nonzero coefficient's sign from byte masks of 32 coefficients at a time
// (its lowest set bit isolated by x & -x, no scan), then s1, the range test
// and the encoding length in the same 16-bit arithmetic as the portable
// kernel. The same s1 and verdict; no branch or index on w1.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/ct.h"

namespace kv::hawk {

KV_TARGET_AVX2 uint32_t make_s1_avx2(const int16_t *w1, const uint8_t *h1, size_t n, unsigned low, unsigned high,
                                     size_t cap_bits, int16_t *s1) {
    const __m256i zero = _mm256_setzero_si256();
    uint64_t found = 0, negm = 0;
    for (size_t b = 0; b < n; b += 32) {
        // Two mask bits per coefficient (its two bytes); the sign in the odd one.
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w1 + b));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w1 + b + 16));
        const uint64_t z = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(v0, zero))) |
                           (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(v1, zero)))) << 32);
        const uint64_t sg = static_cast<uint32_t>(_mm256_movemask_epi8(v0)) |
                            (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(v1))) << 32);
        const uint64_t nz = ~z & 0xAAAAAAAAAAAAAAAAULL;
        const uint64_t any = ct::mask_nonzero64(nz);
        const uint64_t neg = ct::mask_nonzero64(sg & nz & (0 - nz));  // sign of the block's first nonzero
        negm |= ~found & any & neg;
        found |= any;
    }
    const __m256i sm = _mm256_set1_epi16(static_cast<int16_t>(negm));
    const __m256i lim = _mm256_set1_epi16(static_cast<int16_t>(1 << high));
    const __m256i lim1 = _mm256_set1_epi16(static_cast<int16_t>((1 << high) - 1));
    const __m256i bitsel = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m128i lowc = _mm_cvtsi32_si128(static_cast<int>(low));
    __m256i bad = zero, enc = zero;
    for (size_t i = 0; i < n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w1 + i));
        const __m256i w = _mm256_sub_epi16(_mm256_xor_si256(v, sm), sm);
        // Byte i / 8 of h1 in the low eight lanes, the next byte in the high eight.
        const __m256i hb16 = _mm256_setr_m128i(_mm_set1_epi16(h1[i >> 3]), _mm_set1_epi16(h1[(i >> 3) + 1]));
        const __m256i hb = _mm256_srli_epi16(_mm256_cmpeq_epi16(_mm256_and_si256(hb16, bitsel), bitsel), 15);
        const __m256i s = _mm256_sub_epi16(zero, _mm256_srai_epi16(_mm256_sub_epi16(w, hb), 1));
        bad = _mm256_or_si256(bad, _mm256_or_si256(_mm256_add_epi16(s, lim), _mm256_sub_epi16(lim1, s)));
        const __m256i m = _mm256_srl_epi16(_mm256_xor_si256(s, _mm256_srai_epi16(s, 15)), lowc);
        enc = _mm256_add_epi32(enc, _mm256_madd_epi16(m, ones));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(s1 + i), s);
    }
    const uint32_t out_of_range = ct::mask_nonzero32(static_cast<uint32_t>(_mm256_movemask_epi8(bad)) & 0xAAAAAAAAu) & 1u;
    __m128i e4 = _mm_add_epi32(_mm256_castsi256_si128(enc), _mm256_extracti128_si256(enc, 1));
    e4 = _mm_add_epi32(e4, _mm_shuffle_epi32(e4, 0x4E));
    e4 = _mm_add_epi32(e4, _mm_shuffle_epi32(e4, 0xB1));
    const size_t enc_bits = n * (low + 2) + static_cast<uint32_t>(_mm_cvtsi128_si32(e4));
    return out_of_range | static_cast<uint32_t>((static_cast<uint64_t>(cap_bits) - enc_bits) >> 63);
}

}  // namespace kv::hawk
#endif
