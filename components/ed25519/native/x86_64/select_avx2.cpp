// The constant-time table lookup of the fixed-base multiplication on fe64
// rows in AVX2: an entry (y + x, y - x, 2 d x y) is three 256-bit registers,
// every entry of the row is loaded and masked in, the mask from a vector
// comparison with |b|. Twin of select_row (ge_scalarmult_base.h).
#include "components/ed25519/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/secure_zero.h"

namespace kv::ed25519 {

KV_TARGET_AVX2 void select_row_avx2(GePrecomp<fe64> &t, const GePrecomp<fe64> row[8], int8_t b) {
    static_assert(sizeof(GePrecomp<fe64>) == 96, "three 256-bit words per entry");
    const int32_t bi = b;
    const int32_t sign = bi >> 31;  // -1 when b < 0, else 0
    const int64_t babs = (bi ^ sign) - sign;
    const __m256i vb = _mm256_set1_epi64x(babs);
    // The identity (1, 1, 0) where b = 0, else zeros; then the entry j + 1 = |b|.
    const __m256i one = _mm256_setr_epi64x(1, 0, 0, 0);
    const __m256i is0 = _mm256_cmpeq_epi64(vb, _mm256_setzero_si256());
    __m256i t0 = _mm256_and_si256(is0, one), t1 = t0, t2 = _mm256_setzero_si256();
    const __m256i *e = reinterpret_cast<const __m256i *>(row);
    for (int j = 0; j < 8; j++) {
        const __m256i m = _mm256_cmpeq_epi64(vb, _mm256_set1_epi64x(j + 1));
        t0 = _mm256_or_si256(t0, _mm256_and_si256(m, _mm256_loadu_si256(e + 3 * j)));
        t1 = _mm256_or_si256(t1, _mm256_and_si256(m, _mm256_loadu_si256(e + 3 * j + 1)));
        t2 = _mm256_or_si256(t2, _mm256_and_si256(m, _mm256_loadu_si256(e + 3 * j + 2)));
    }
    // For b < 0: -P = (y - x, y + x, -2 d x y).
    const __m256i neg = _mm256_set1_epi64x(sign);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.yplusx.v), _mm256_blendv_epi8(t0, t1, neg));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.yminusx.v), _mm256_blendv_epi8(t1, t0, neg));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.xy2d.v), t2);
    fe64 minus;
    fe_neg(minus, t.xy2d);
    fe_cmov(t.xy2d, minus, static_cast<uint64_t>(static_cast<int64_t>(sign)));
    secure_zero(&minus, sizeof minus);
}

}  // namespace kv::ed25519
#endif
