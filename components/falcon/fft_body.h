// The bodies of Falcon's FFT and inverse FFT (Falcon specification v1.2,
// Algorithms 1 and 2 over the whole tree, section 4.2.1) and of splitfft and
// mergefft, written once and compiled twice: as the portable twins
// (fft.cpp) and as the AVX2 twins (native/x86_64/fft_avx2.cpp), where the
// compiler vectorises the same loops for wider registers (and the levels
// with blocks of 2 and 4 are written out with shuffles). Both perform the same IEEE-754 operations in the same
// order (no contraction into fused multiply-add), so the results are
// identical. Each includer gets its own internal copy (internal linkage,
// always inlined), so each twin really is compiled for its instruction set.
#pragma once
#include <cstddef>

#include "common/cpu.h"
#include "components/falcon/fft.h"

namespace kv::falcon {
namespace {

// Level m of the FFT (nodes m .. 2m-1, blocks of t = hn / m values of each
// half; node m+i maps (a_lo, a_hi) to (a_lo + s a_hi, a_lo - s a_hi)).
KV_ALWAYS_INLINE void fft_level(double *f, size_t hn, size_t m, size_t t) {
    const size_t ht = t >> 1;
    for (size_t i = 0; i < m; i++) {
        const double sre = FFT_ROOTS[m + i].re, sim = FFT_ROOTS[m + i].im;
        const size_t j1 = i * t;
        double *re = f + j1, *im = f + j1 + hn;
        for (size_t j = 0; j < ht; j++) {
            double xr = re[j], xi = im[j];
            double yr = re[j + ht] * sre - im[j + ht] * sim;
            double yi = re[j + ht] * sim + im[j + ht] * sre;
            re[j] = xr + yr;
            im[j] = xi + yi;
            re[j + ht] = xr - yr;
            im[j + ht] = xi - yi;
        }
    }
}

// The first split, modulo x^(n/2) - i and its conjugate, is free: a_k =
// f_k + i f_(k+n/2) is already in place. Then the levels m = 1, 2, 4, ...
KV_ALWAYS_INLINE void fft_body(double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    size_t t = hn;
    for (size_t m = 1; m < hn; m <<= 1) {
        fft_level(f, hn, m, t);
        t >>= 1;
    }
}

// Level m of the inverse FFT: (x, y) -> (x + y, (x - y) conj(s)) =
// 2 (a_lo, a_hi) over blocks of t values.
KV_ALWAYS_INLINE void ifft_level(double *f, size_t hn, size_t m, size_t t) {
    const size_t ht = t >> 1;
    for (size_t i = 0; i < m; i++) {
        const double sre = FFT_ROOTS[m + i].re, sim = -FFT_ROOTS[m + i].im;
        const size_t j1 = i * t;
        double *re = f + j1, *im = f + j1 + hn;
        for (size_t j = 0; j < ht; j++) {
            double xr = re[j], xi = im[j];
            double yr = re[j + ht], yi = im[j + ht];
            re[j] = xr + yr;
            im[j] = xi + yi;
            double dr = xr - yr, di = xi - yi;
            re[j + ht] = dr * sre - di * sim;
            im[j + ht] = dr * sim + di * sre;
        }
    }
}

// The factors of 2 are removed at the end (an exact scaling by a power of two).
KV_ALWAYS_INLINE void ifft_scale(double *f, size_t hn) {
    if (hn > 1) {
        const double scale = 1.0 / static_cast<double>(hn);
        const size_t n = hn << 1;
        for (size_t j = 0; j < n; j++) f[j] *= scale;
    }
}

// Levels m = hn/2, hn/4, ... 1, then the scaling.
KV_ALWAYS_INLINE void ifft_body(double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    size_t t = 2;
    for (size_t m = hn >> 1; m >= 1; m >>= 1) {
        ifft_level(f, hn, m, t);
        t <<= 1;
    }
    ifft_scale(f, hn);
}

KV_ALWAYS_INLINE void cmul_body(double &re, double &im, double bre, double bim) {
    double r = re * bre - im * bim;
    double i = re * bim + im * bre;
    re = r;
    im = i;
}

// Leaves 2k and 2k+1 hold f(s) and f(-s) with s the twiddle of node qn + k;
// f0(s^2) = (f(s) + f(-s)) / 2 and f1(s^2) = (f(s) - f(-s)) / (2 s).
KV_ALWAYS_INLINE void split_fft_body(double *f0, double *f1, const double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1, qn = hn >> 1;
    if (logn == 1) {
        f0[0] = f[0];
        f1[0] = f[1];
        return;
    }
    for (size_t k = 0; k < qn; k++) {
        double ar = f[2 * k], ai = f[2 * k + hn];
        double br = f[2 * k + 1], bi = f[2 * k + 1 + hn];
        f0[k] = (ar + br) * 0.5;
        f0[k + qn] = (ai + bi) * 0.5;
        double dr = (ar - br) * 0.5, di = (ai - bi) * 0.5;
        cmul_body(dr, di, FFT_ROOTS[qn + k].re, -FFT_ROOTS[qn + k].im);
        f1[k] = dr;
        f1[k + qn] = di;
    }
}

KV_ALWAYS_INLINE void split_fft_selfadj_body(double *f0, double *f1, const double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1, qn = hn >> 1;
    if (logn == 1) {
        f0[0] = f[0];
        f1[0] = 0.0;
        return;
    }
    for (size_t k = 0; k < qn; k++) {
        double a = f[2 * k], b = f[2 * k + 1];
        f0[k] = (a + b) * 0.5;
        double d = (a - b) * 0.5;
        f1[k] = d * FFT_ROOTS[qn + k].re;
        f1[k + qn] = -d * FFT_ROOTS[qn + k].im;
    }
}

KV_ALWAYS_INLINE void merge_fft_body(double *f, const double *f0, const double *f1, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1, qn = hn >> 1;
    if (logn == 1) {
        f[0] = f0[0];
        f[1] = f1[0];
        return;
    }
    for (size_t k = 0; k < qn; k++) {
        double ar = f0[k], ai = f0[k + qn];
        double br = f1[k], bi = f1[k + qn];
        cmul_body(br, bi, FFT_ROOTS[qn + k].re, FFT_ROOTS[qn + k].im);
        f[2 * k] = ar + br;
        f[2 * k + hn] = ai + bi;
        f[2 * k + 1] = ar - br;
        f[2 * k + 1 + hn] = ai - bi;
    }
}

}  // namespace
}  // namespace kv::falcon
