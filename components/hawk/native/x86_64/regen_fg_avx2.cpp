// The centred popcounts of Regeneratefg in AVX2 (twin of
// centred_counts_portable, components/hawk/regen_fg.h): each byte's
// popcount from two nibble lookups (a byte shuffle of a 16-entry table),
// for b = 16 the two bytes of a coefficient summed by a multiply-add and
// packed back to bytes; minus b/2. The same bytes as the portable kernel; no
// branch or index on the words (the table lookups are in registers).
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace kv::hawk {
namespace {

KV_TARGET_AVX2 inline __m256i byte_counts(const uint64_t *w) {
    const __m256i nib = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2,
                                         2, 3, 2, 3, 3, 4);
    const __m256i m4 = _mm256_set1_epi8(0x0F);
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w));
    return _mm256_add_epi8(_mm256_shuffle_epi8(nib, _mm256_and_si256(x, m4)),
                           _mm256_shuffle_epi8(nib, _mm256_and_si256(_mm256_srli_epi16(x, 4), m4)));
}

}  // namespace

KV_TARGET_AVX2 void centred_counts_avx2(const uint64_t *w, size_t words, unsigned b, int8_t *out) {
    if (b == 8) {
        const __m256i half = _mm256_set1_epi8(4);
        for (size_t i = 0; i < words; i += 4)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * i), _mm256_sub_epi8(byte_counts(w + i), half));
        return;
    }
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i half = _mm256_set1_epi16(8);
    for (size_t i = 0; i < words; i += 8) {
        const __m256i c0 = _mm256_sub_epi16(_mm256_maddubs_epi16(byte_counts(w + i), ones), half);
        const __m256i c1 = _mm256_sub_epi16(_mm256_maddubs_epi16(byte_counts(w + i + 4), ones), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * i),
                            _mm256_permute4x64_epi64(_mm256_packs_epi16(c0, c1), 0xD8));
    }
}

}  // namespace kv::hawk
#endif
