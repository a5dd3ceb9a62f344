// The AVX2 product with ML-DSA's challenge, twin of challenge.cpp (same
// contract, bit-identical results): the sums in registers of sixteen 16-bit
// lanes, each term added or subtracted as a shifted window of the shift
// table, then widened to 32 bits.
#include "components/mldsa/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "components/mldsa/challenge.h"

namespace kv::mldsa {

KV_TARGET_AVX2 void challenge_product_avx2(int32_t out[N], const uint8_t *pos, const int8_t *sign, int n,
                                           const ShiftTable &t) {
    // Two halves of 128 sums, so that the eight accumulators and the loads
    // stay in registers.
    for (int half = 0; half < 2; half++) {
        __m256i acc[8];
        for (auto &a : acc) a = _mm256_setzero_si256();
        for (int k = 0; k < n; k++) {
            // c is public: its positions may steer addresses.
            const auto *shifted = reinterpret_cast<const __m256i *>(t.d + N - pos[k] + 128 * half);
            if (sign[k] > 0) {
                for (int v = 0; v < 8; v++) acc[v] = _mm256_add_epi16(acc[v], _mm256_loadu_si256(shifted + v));
            } else {
                for (int v = 0; v < 8; v++) acc[v] = _mm256_sub_epi16(acc[v], _mm256_loadu_si256(shifted + v));
            }
        }
        int32_t *o = out + 128 * half;
        for (int v = 0; v < 8; v++) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 16 * v),
                                _mm256_cvtepi16_epi32(_mm256_castsi256_si128(acc[v])));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 16 * v + 8),
                                _mm256_cvtepi16_epi32(_mm256_extracti128_si256(acc[v], 1)));
        }
    }
}

}  // namespace kv::mldsa
#endif
