// The AVX2 bit packing of ML-DSA's key fields, twins of pack.cpp (same
// contracts, bit-identical results), eight values (BITS bytes) per step.
// Packing joins the values in pairs inside 64-bit lanes, the pairs inside
// each 128-bit half, then the two halves. Unpacking gives each lane the
// three bytes that hold its value, out of a 16-byte window (the same in both
// halves), and shifts them by the value's bit offset; near the end of the
// input the window stops at the last byte and the byte indices move with it.
#include "components/mldsa/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <array>
#include <cstring>

#include "components/mldsa/params.h"

namespace kv::mldsa {
namespace {

// Byte indices of the window for unpacking: lane i takes bytes BITS i / 8
// .. + 2; unused bytes have the top bit set (zeroed by the shuffle, and
// still after a small index offset is added).
template <int BITS>
constexpr std::array<int8_t, 32> make_spread() {
    std::array<int8_t, 32> t{};
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 4; k++)
            t[static_cast<size_t>(4 * i + k)] = static_cast<int8_t>(k < 3 ? BITS * i / 8 + k : -128);
    return t;
}
template <int BITS>
alignas(32) constexpr std::array<int8_t, 32> kSpread = make_spread<BITS>();

}  // namespace

template <int BITS, int32_t B, int SIGN>
KV_TARGET_AVX2 void pack_avx2(uint8_t *out, const int32_t w[N]) {
    static_assert(BITS <= 13 && (SIGN == 1 || SIGN == -1));
    const __m256i base = _mm256_set1_epi32(B);
    const __m256i pair_mask = _mm256_set1_epi64x((int64_t{1} << (2 * BITS)) - 1);
    for (int g = 0; g < N / 8; g++, out += BITS) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + 8 * g));
        v = SIGN == 1 ? _mm256_add_epi32(base, v) : _mm256_sub_epi32(base, v);
        __m256i x = _mm256_and_si256(_mm256_or_si256(v, _mm256_srli_epi64(v, 32 - BITS)), pair_mask);
        x = _mm256_or_si256(x, _mm256_slli_epi64(_mm256_bsrli_epi128(x, 8), 2 * BITS));
        const auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(x))) &
                        ((uint64_t{1} << (4 * BITS)) - 1);
        const auto hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(x, 1)));
        const uint64_t first = lo | hi << (4 * BITS), second = hi >> (64 - 4 * BITS);
        std::memcpy(out, &first, BITS < 8 ? BITS : 8);
        if constexpr (BITS > 8) std::memcpy(out + 8, &second, BITS - 8);
    }
}

template <int BITS, int32_t B, int SIGN>
KV_TARGET_AVX2 void unpack_avx2(int32_t w[N], const uint8_t *in) {
    static_assert(BITS <= 13 && (SIGN == 1 || SIGN == -1) && 32 * BITS >= 16);
    constexpr int END = 32 * BITS;
    const __m256i spread = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kSpread<BITS>.data()));
    const __m256i shift = _mm256_setr_epi32(0, BITS * 1 % 8, BITS * 2 % 8, BITS * 3 % 8, BITS * 4 % 8,
                                            BITS * 5 % 8, BITS * 6 % 8, BITS * 7 % 8);
    const __m256i mask = _mm256_set1_epi32((1 << BITS) - 1), base = _mm256_set1_epi32(B);
    for (int g = 0; g < N / 8; g++) {
        const int start = BITS * g, window = start + 16 <= END ? start : END - 16;
        const __m256i idx = _mm256_add_epi8(spread, _mm256_set1_epi8(static_cast<char>(start - window)));
        const __m256i bytes =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + window)));
        const __m256i v = _mm256_and_si256(_mm256_srlv_epi32(_mm256_shuffle_epi8(bytes, idx), shift), mask);
        const __m256i r = SIGN == 1 ? _mm256_sub_epi32(v, base) : _mm256_sub_epi32(base, v);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(w + 8 * g), r);
    }
}

#define KV_MLDSA_PACK_AVX2(BITS, B, SIGN)                                    \
    template void pack_avx2<BITS, B, SIGN>(uint8_t *, const int32_t *); \
    template void unpack_avx2<BITS, B, SIGN>(int32_t *, const uint8_t *);
KV_MLDSA_PACK_AVX2(3, 2, -1)
KV_MLDSA_PACK_AVX2(4, 4, -1)
KV_MLDSA_PACK_AVX2(13, 4096, -1)
KV_MLDSA_PACK_AVX2(10, 0, 1)

}  // namespace kv::mldsa
#endif
