// Falcon's FFT and inverse FFT compiled for AVX2 (twins of fft_portable and
// ifft_portable, components/falcon/native/x86_64/kernels.h): the levels of
// components/falcon/fft_body.h, vectorised by the compiler where a block
// holds at least four values of each half; the levels with blocks of two
// and four values (one or two butterflies per twiddle), which the compiler
// leaves scalar, are written here four butterflies per register, the
// operands gathered with shuffles. Each lane performs the scalar code's
// IEEE-754 operations in the same order (separate products and sums, no
// fused multiply-add), so the results are identical.
#include "components/falcon/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "components/falcon/fft_body.h"

namespace kv::falcon {
namespace {

// Twiddles of nodes m+i .. m+i+3 (FFT_ROOTS is re, im interleaved), in the
// lane order {i, i+2, i+1, i+3} that unpacking two registers of pairs gives.
KV_TARGET_AVX2 KV_ALWAYS_INLINE void twiddles_pairs(size_t node, __m256d &sre, __m256d &sim) {
    const __m256d t0 = _mm256_loadu_pd(&FFT_ROOTS[node].re);      // r0 i0 r1 i1
    const __m256d t1 = _mm256_loadu_pd(&FFT_ROOTS[node + 2].re);  // r2 i2 r3 i3
    sre = _mm256_unpacklo_pd(t0, t1);                             // r0 r2 r1 r3
    sim = _mm256_unpackhi_pd(t0, t1);                             // i0 i2 i1 i3
}

// Twiddles of nodes m+i and m+i+1, each twice: {i, i, i+1, i+1}.
KV_TARGET_AVX2 KV_ALWAYS_INLINE void twiddles_quads(size_t node, __m256d &sre, __m256d &sim) {
    const __m256d t = _mm256_loadu_pd(&FFT_ROOTS[node].re);  // r0 i0 r1 i1
    sre = _mm256_permute_pd(t, 0x0);                         // r0 r0 r1 r1
    sim = _mm256_permute_pd(t, 0xF);                         // i0 i0 i1 i1
}

// x, y of four butterflies from eight values: blocks of two (x at even
// positions), or of four (x the first two of each).
KV_TARGET_AVX2 KV_ALWAYS_INLINE void gather(bool pairs, __m256d a, __m256d b, __m256d &x, __m256d &y) {
    if (pairs) {
        x = _mm256_unpacklo_pd(a, b);
        y = _mm256_unpackhi_pd(a, b);
    } else {
        x = _mm256_permute2f128_pd(a, b, 0x20);
        y = _mm256_permute2f128_pd(a, b, 0x31);
    }
}

KV_TARGET_AVX2 KV_ALWAYS_INLINE void scatter(bool pairs, __m256d x, __m256d y, __m256d &a, __m256d &b) {
    if (pairs) {
        a = _mm256_unpacklo_pd(x, y);
        b = _mm256_unpackhi_pd(x, y);
    } else {
        a = _mm256_permute2f128_pd(x, y, 0x20);
        b = _mm256_permute2f128_pd(x, y, 0x31);
    }
}

// Level m with blocks of t = 2 (pairs) or t = 4 values of each half, four
// butterflies (eight values) per step; hn >= 8 values in each half.
template <bool INVERSE>
KV_TARGET_AVX2 void small_level(double *f, size_t hn, size_t m, bool pairs) {
    const __m256d neg = _mm256_set1_pd(-0.0);
    double *fre = f, *fim = f + hn;
    for (size_t j = 0; j < hn; j += 8) {
        // Butterflies of the eight values at j: nodes m + j / t ...
        __m256d sre, sim;
        if (pairs)
            twiddles_pairs(m + j / 2, sre, sim);
        else
            twiddles_quads(m + j / 4, sre, sim);
        if (INVERSE) sim = _mm256_xor_pd(sim, neg);  // conj(s): exact negation
        __m256d xr, yr, xi, yi;
        gather(pairs, _mm256_loadu_pd(fre + j), _mm256_loadu_pd(fre + j + 4), xr, yr);
        gather(pairs, _mm256_loadu_pd(fim + j), _mm256_loadu_pd(fim + j + 4), xi, yi);
        __m256d ar, ai, br, bi;
        if (!INVERSE) {
            const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(yr, sre), _mm256_mul_pd(yi, sim));
            const __m256d ti = _mm256_add_pd(_mm256_mul_pd(yr, sim), _mm256_mul_pd(yi, sre));
            ar = _mm256_add_pd(xr, tr);
            ai = _mm256_add_pd(xi, ti);
            br = _mm256_sub_pd(xr, tr);
            bi = _mm256_sub_pd(xi, ti);
        } else {
            ar = _mm256_add_pd(xr, yr);
            ai = _mm256_add_pd(xi, yi);
            const __m256d dr = _mm256_sub_pd(xr, yr), di = _mm256_sub_pd(xi, yi);
            br = _mm256_sub_pd(_mm256_mul_pd(dr, sre), _mm256_mul_pd(di, sim));
            bi = _mm256_add_pd(_mm256_mul_pd(dr, sim), _mm256_mul_pd(di, sre));
        }
        __m256d lo, hi;
        scatter(pairs, ar, br, lo, hi);
        _mm256_storeu_pd(fre + j, lo);
        _mm256_storeu_pd(fre + j + 4, hi);
        scatter(pairs, ai, bi, lo, hi);
        _mm256_storeu_pd(fim + j, lo);
        _mm256_storeu_pd(fim + j + 4, hi);
    }
}

}  // namespace

KV_TARGET_AVX2 void fft_avx2(double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    size_t t = hn;
    for (size_t m = 1; m < hn; m <<= 1) {
        if (hn >= 8 && t == 4)
            small_level<false>(f, hn, m, false);
        else if (hn >= 8 && t == 2)
            small_level<false>(f, hn, m, true);
        else
            fft_level(f, hn, m, t);
        t >>= 1;
    }
}

KV_TARGET_AVX2 void ifft_avx2(double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    size_t t = 2;
    for (size_t m = hn >> 1; m >= 1; m >>= 1) {
        if (hn >= 8 && t == 2)
            small_level<true>(f, hn, m, true);
        else if (hn >= 8 && t == 4)
            small_level<true>(f, hn, m, false);
        else
            ifft_level(f, hn, m, t);
        t <<= 1;
    }
    ifft_scale(f, hn);
}

}  // namespace kv::falcon
#endif
