// Conversions of decoded HAWK coefficients in AVX2 (twins of
// components/hawk/widen.h). The in-place widenings take sixteen entries at a
// time from the top down: a block's 32 bytes are loaded before its 64 bytes
// are stored, and the stores reach only bytes of blocks already done. The
// bits of h spread over lanes by a broadcast and per-lane masks or shifts.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <cstring>

namespace kv::hawk {
namespace {

KV_TARGET_AVX2 inline __m256i residues(__m256i v, __m256i p) {
    return _mm256_add_epi32(v, _mm256_and_si256(p, _mm256_srai_epi32(v, 31)));
}

// a[i] <- op(int16 a[i]) for i < n, in place, sixteen at a time from the top.
template <class Op>
KV_TARGET_AVX2 inline void widen16_in_place(uint32_t *a, size_t n, Op op) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a);
    for (size_t i = n; i > 0;) {
        i -= 16;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 2 * i));
        const __m256i lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
        const __m256i hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + i), op(lo));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + i + 8), op(hi));
    }
}

}  // namespace

KV_TARGET_AVX2 void widen16_residues_avx2(uint32_t *a, size_t n, uint32_t p) {
    const __m256i pv = _mm256_set1_epi32(static_cast<int>(p));
    widen16_in_place(a, n, [pv](__m256i v) KV_TARGET_AVX2 { return residues(v, pv); });
}

KV_TARGET_AVX2 void widen16_shift_avx2(int32_t *a, size_t n, unsigned shift) {
    const __m128i sh = _mm_cvtsi32_si128(static_cast<int>(shift));
    widen16_in_place(reinterpret_cast<uint32_t *>(a), n, [sh](__m256i v) KV_TARGET_AVX2 { return _mm256_sll_epi32(v, sh); });
}

KV_TARGET_AVX2 void w_from_s_avx2(int16_t *a, const uint8_t *h, size_t n) {
    const __m256i bit = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                          static_cast<short>(-32768));
    for (size_t i = 0; i < n; i += 16) {
        uint16_t hw;
        std::memcpy(&hw, h + i / 8, 2);
        const __m256i hs = _mm256_set1_epi16(static_cast<short>(hw));
        const __m256i hb = _mm256_srli_epi16(_mm256_cmpeq_epi16(_mm256_and_si256(hs, bit), bit), 15);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + i), _mm256_sub_epi16(hb, _mm256_add_epi16(s, s)));
    }
}

KV_TARGET_AVX2 void w0_residues_avx2(uint32_t *a, const int16_t *s0, const uint8_t *h0, size_t from, size_t count,
                                     uint32_t p) {
    const __m256i pv = _mm256_set1_epi32(static_cast<int>(p));
    const __m256i shifts = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i one = _mm256_set1_epi32(1);
    for (size_t i = 0; i < count; i += 8) {
        const size_t j = from + i;
        const __m256i hb = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32(h0[j >> 3]), shifts), one);
        const __m256i s = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + j)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + i), residues(_mm256_sub_epi32(hb, _mm256_add_epi32(s, s)), pv));
    }
}

}  // namespace kv::hawk
#endif
