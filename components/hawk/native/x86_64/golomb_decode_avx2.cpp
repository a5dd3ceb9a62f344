// Golomb-Rice decoding in AVX2 with BMI1 / BMI2 (twin of gr_decode_portable,
// components/hawk/native/x86_64/kernels.h): the unary pass of
// components/hawk/golomb_rice_decode.h compiled with trailing-zero counts
// and shifts by register, then the sign bits and low parts joined eight
// values per register: the eight low parts of a group span exactly `low`
// bytes, so one byte shuffle per 128-bit half puts each value's three bytes
// in its lane and a per-lane shift aligns it. Same bits read, same values
// and verdict.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "components/hawk/golomb_rice_decode.h"

namespace kv::hawk {
namespace {

// The join of gr_combine for a byte-aligned start (sbit a multiple of 8);
// the unary pass has run, so the data extends at least k bits past the low
// parts, which covers the last group's loads.
KV_TARGET_AVX2 void combine_avx2(const uint8_t *buf, size_t sbit, int16_t *a, size_t k, unsigned low) {
    const uint8_t *sg = buf + sbit / 8;
    const uint8_t *lp = sg + k / 8;
    const unsigned half = (4 * low) / 8;  // byte where the second half's lanes start
    alignas(32) uint8_t shuf[32];
    alignas(32) uint32_t shift[8];
    for (unsigned j = 0; j < 8; j++) {
        const unsigned bit = j * low, base = j < 4 ? 0 : half;
        for (unsigned b = 0; b < 4; b++)
            shuf[4 * j + b] = b < 3 ? static_cast<uint8_t>(bit / 8 - base + b) : 0x80;
        shift[j] = bit % 8;
    }
    const __m256i sh = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(shuf));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(shift));
    const __m256i lmask = _mm256_set1_epi32(static_cast<int>((1u << low) - 1));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i one = _mm256_set1_epi32(1);
    const __m128i lowc = _mm_cvtsi32_si128(static_cast<int>(low));
    for (size_t g = 0; g < k / 8; g++) {
        const uint8_t *p = lp + g * low;
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + half)), 1);
        const __m256i lowbits = _mm256_and_si256(_mm256_srlv_epi32(_mm256_shuffle_epi8(bytes, sh), sv), lmask);
        const __m256i z = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 8 * g)));
        const __m256i m = _mm256_or_si256(_mm256_sll_epi32(z, lowc), lowbits);
        const __m256i sb = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32(sg[g]), lanes), one);
        const __m256i v = _mm256_xor_si256(m, _mm256_sub_epi32(_mm256_setzero_si256(), sb));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(a + 8 * g), _mm256_castsi256_si128(packed));
    }
}

}  // namespace

KV_TARGET_AVX2 bool gr_decode_avx2(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L) {
    if (r.remaining() < k * (low + 1)) return false;
    const size_t sbit = r.bit_pos();
    size_t ubit = sbit + k * (low + 1);
    if (!gr_unary(r.data(), r.size_bytes(), ubit, a, k, L - low)) return false;
    if ((sbit & 7) == 0) {
        combine_avx2(r.data(), sbit, a, k, low);
    } else {
        gr_combine(r.data(), r.size_bytes(), sbit, a, k, low);
    }
    r.advance(ubit - sbit);
    return true;
}

}  // namespace kv::hawk
#endif
