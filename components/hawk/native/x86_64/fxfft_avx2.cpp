// HAWK's 32-bit fixed-point FFT and inverse FFT in AVX2 (twins of
// fx_fft_portable / fx_ifft_portable, components/hawk/fxfft.h): eight complex
// slots per pair of registers. The exact 64-bit products come from
// _mm256_mul_epi32 on the even and the odd lanes; x1 * 2^31 is formed as
// -(x1 * -2^31) (a 32-bit signed multiplier cannot hold +2^31), all sums
// wrap modulo 2^64 as in the portable code, and the high 32 bits of the even
// and odd lanes are put back together: outputs are bit-identical.
// Butterflies at distance 8 and more use one broadcast twiddle; distances 4,
// 2 and 1 regroup two registers (common/native/x86_64/regroup_avx2.h) and
// gather one twiddle per lane. Verification data are public; nothing
// branches on them anyway.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/native/x86_64/regroup_avx2.h"
#include "components/hawk/fxfft.h"

namespace kv::hawk {
namespace {

using kv::avx2::regroup;

KV_TARGET_AVX2 inline __m256i ld(const int32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
KV_TARGET_AVX2 inline void st(int32_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
KV_TARGET_AVX2 inline __m256i odd(__m256i v) { return _mm256_srli_epi64(v, 32); }
// The high 32 bits of the 64-bit values of the even lanes (e) and the odd lanes (o).
KV_TARGET_AVX2 inline __m256i hi32(__m256i e, __m256i o) {
    return _mm256_blend_epi32(_mm256_srli_epi64(e, 32), o, 0xAA);
}

struct Out4 {
    __m256i r1, i1, r2, i2;
};

// Forward butterfly on the low 32 bits of each 64-bit lane: 64-bit values of
// x1 * 2^31 + x2 s and x1 * 2^31 - x2 s.
KV_TARGET_AVX2 inline Out4 fwd_half(__m256i x1r, __m256i x1i, __m256i x2r, __m256i x2i, __m256i sr, __m256i si) {
    const __m256i m31 = _mm256_set1_epi32(INT32_MIN), zero = _mm256_setzero_si256();
    const __m256i tr = _mm256_sub_epi64(_mm256_mul_epi32(x2r, sr), _mm256_mul_epi32(x2i, si));
    const __m256i ti = _mm256_add_epi64(_mm256_mul_epi32(x2r, si), _mm256_mul_epi32(x2i, sr));
    const __m256i nbr = _mm256_mul_epi32(x1r, m31), nbi = _mm256_mul_epi32(x1i, m31);  // -x1 * 2^31
    return {_mm256_sub_epi64(tr, nbr), _mm256_sub_epi64(ti, nbi), _mm256_sub_epi64(zero, _mm256_add_epi64(nbr, tr)),
            _mm256_sub_epi64(zero, _mm256_add_epi64(nbi, ti))};
}

KV_TARGET_AVX2 inline void fwd(__m256i &x1r, __m256i &x1i, __m256i &x2r, __m256i &x2i, __m256i sr, __m256i si) {
    const Out4 e = fwd_half(x1r, x1i, x2r, x2i, sr, si);
    const Out4 o = fwd_half(odd(x1r), odd(x1i), odd(x2r), odd(x2i), odd(sr), odd(si));
    x1r = hi32(e.r1, o.r1);
    x1i = hi32(e.i1, o.i1);
    x2r = hi32(e.r2, o.r2);
    x2i = hi32(e.i2, o.i2);
}

// 64-bit values of u s on the low 32 bits of each 64-bit lane.
KV_TARGET_AVX2 inline void cmul_half(__m256i ur, __m256i ui, __m256i sr, __m256i si, __m256i &pr, __m256i &pi) {
    pr = _mm256_sub_epi64(_mm256_mul_epi32(ur, sr), _mm256_mul_epi32(ui, si));
    pi = _mm256_add_epi64(_mm256_mul_epi32(ur, si), _mm256_mul_epi32(ui, sr));
}

// Inverse butterfly: x1 <- (x1 + x2) / 2, x2 <- hi32((x1 - x2) s).
KV_TARGET_AVX2 inline void inv(__m256i &x1r, __m256i &x1i, __m256i &x2r, __m256i &x2i, __m256i sr, __m256i si) {
    const __m256i ur = _mm256_sub_epi32(x1r, x2r), ui = _mm256_sub_epi32(x1i, x2i);
    x1r = _mm256_srai_epi32(_mm256_add_epi32(x1r, x2r), 1);
    x1i = _mm256_srai_epi32(_mm256_add_epi32(x1i, x2i), 1);
    __m256i er, ei, orr, oi;
    cmul_half(ur, ui, sr, si, er, ei);
    cmul_half(odd(ur), odd(ui), odd(sr), odd(si), orr, oi);
    x2r = hi32(er, orr);
    x2i = hi32(ei, oi);
}

// Lane patterns of the groups held by two registers after regroup<32 D>.
template <int D>
KV_TARGET_AVX2 inline __m256i lane_groups() {
    if constexpr (D == 4) return _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    if constexpr (D == 2) return _mm256_setr_epi32(0, 0, 2, 2, 1, 1, 3, 3);
    return _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
}

// Twiddles FX32_GM[first + group of lane] (re, im), optionally conjugated.
template <int D>
KV_TARGET_AVX2 inline void lane_twiddles(size_t first, bool conj, __m256i &sr, __m256i &si) {
    const __m256i idx = _mm256_slli_epi32(_mm256_add_epi32(lane_groups<D>(), _mm256_set1_epi32(static_cast<int>(first))), 1);
    const int *base = reinterpret_cast<const int *>(FX32_GM);
    sr = _mm256_i32gather_epi32(base, idx, 4);
    si = _mm256_i32gather_epi32(base + 1, idx, 4);
    if (conj) si = _mm256_sub_epi32(_mm256_setzero_si256(), si);
}

template <int D, bool INVERSE>
KV_TARGET_AVX2 inline void small_level(int32_t *re, int32_t *im, size_t hn) {
    const size_t m = hn / D;
    for (size_t j = 0; j < hn; j += 16) {
        __m256i ur = ld(re + j), vr = ld(re + j + 8), ui = ld(im + j), vi = ld(im + j + 8), sr, si;
        regroup<32 * D>(ur, vr);
        regroup<32 * D>(ui, vi);
        lane_twiddles<D>(m + j / (2 * D), INVERSE, sr, si);
        if constexpr (INVERSE) {
            inv(ur, ui, vr, vi, sr, si);
        } else {
            fwd(ur, ui, vr, vi, sr, si);
        }
        regroup<32 * D>(ur, vr);
        st(re + j, ur);
        st(re + j + 8, vr);
        regroup<32 * D>(ui, vi);
        st(im + j, ui);
        st(im + j + 8, vi);
    }
}

template <bool INVERSE>
KV_TARGET_AVX2 inline void wide_level(int32_t *re, int32_t *im, size_t m, size_t ht) {
    for (size_t i = 0, j0 = 0; i < m / 2; i++, j0 += 2 * ht) {
        const __m256i sr = _mm256_set1_epi32(FX32_GM[i + m].re);
        const __m256i si = _mm256_set1_epi32(
            INVERSE ? static_cast<int32_t>(0u - static_cast<uint32_t>(FX32_GM[i + m].im)) : FX32_GM[i + m].im);
        for (size_t j = j0; j < j0 + ht; j += 8) {
            __m256i x1r = ld(re + j), x1i = ld(im + j), x2r = ld(re + j + ht), x2i = ld(im + j + ht);
            if constexpr (INVERSE) {
                inv(x1r, x1i, x2r, x2i, sr, si);
            } else {
                fwd(x1r, x1i, x2r, x2i, sr, si);
            }
            st(re + j, x1r);
            st(im + j, x1i);
            st(re + j + ht, x2r);
            st(im + j + ht, x2i);
        }
    }
}

}  // namespace

KV_TARGET_AVX2 void fx_fft_avx2(int32_t *a, unsigned logn) {
    const size_t hn = size_t{1} << (logn - 1);
    int32_t *re = a, *im = a + hn;
    unsigned lm = 1;
    for (; (hn >> lm) >= 8; lm++) wide_level<false>(re, im, size_t{1} << lm, hn >> lm);
    small_level<4, false>(re, im, hn);
    small_level<2, false>(re, im, hn);
    small_level<1, false>(re, im, hn);
}

KV_TARGET_AVX2 void fx_ifft_avx2(int32_t *a, unsigned logn) {
    const size_t hn = size_t{1} << (logn - 1);
    int32_t *re = a, *im = a + hn;
    small_level<1, true>(re, im, hn);
    small_level<2, true>(re, im, hn);
    small_level<4, true>(re, im, hn);
    for (size_t ht = 8; ht < hn; ht <<= 1) wide_level<true>(re, im, hn / ht, ht);
}

}  // namespace kv::hawk
#endif
