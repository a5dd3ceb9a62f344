// FFT over R[x]/(x^n + 1) in the split-tree order, splitfft and mergefft
// (Falcon specification v1.2, Algorithms 1 and 2, section 4.2.1).
#include "components/falcon/fft.h"

#include "common/cpu.h"
#include "components/falcon/fft_body.h"
#include "components/falcon/native/x86_64/kernels.h"

namespace kv::falcon {

const Complex FFT_ROOTS[512] = {
#include "components/falcon/fft_roots.inc"
};

namespace {

inline void cmul(double &re, double &im, double bre, double bim) {
    double r = re * bre - im * bim;
    double i = re * bim + im * bre;
    re = r;
    im = i;
}

}  // namespace

void fft_portable(double *f, unsigned logn) { fft_body(f, logn); }
void ifft_portable(double *f, unsigned logn) { ifft_body(f, logn); }

void fft(double *f, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return fft_avx2(f, logn);
#endif
    fft_portable(f, logn);
}

void ifft(double *f, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return ifft_avx2(f, logn);
#endif
    ifft_portable(f, logn);
}

// Leaves 2k and 2k+1 hold f(s) and f(-s) with s the twiddle of node qn + k;
// f0(s^2) = (f(s) + f(-s)) / 2 and f1(s^2) = (f(s) - f(-s)) / (2 s).
void split_fft(double *f0, double *f1, const double *f, unsigned logn) {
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
        cmul(dr, di, FFT_ROOTS[qn + k].re, -FFT_ROOTS[qn + k].im);
        f1[k] = dr;
        f1[k + qn] = di;
    }
}

void split_fft_selfadj(double *f0, double *f1, const double *f, unsigned logn) {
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

void merge_fft(double *f, const double *f0, const double *f1, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1, qn = hn >> 1;
    if (logn == 1) {
        f[0] = f0[0];
        f[1] = f1[0];
        return;
    }
    for (size_t k = 0; k < qn; k++) {
        double ar = f0[k], ai = f0[k + qn];
        double br = f1[k], bi = f1[k + qn];
        cmul(br, bi, FFT_ROOTS[qn + k].re, FFT_ROOTS[qn + k].im);
        f[2 * k] = ar + br;
        f[2 * k + hn] = ai + bi;
        f[2 * k + 1] = ar - br;
        f[2 * k + 1 + hn] = ai - bi;
    }
}

void poly_add(double *a, const double *b, unsigned logn) {
    const size_t n = size_t{1} << logn;
    for (size_t j = 0; j < n; j++) a[j] += b[j];
}

void poly_sub(double *a, const double *b, unsigned logn) {
    const size_t n = size_t{1} << logn;
    for (size_t j = 0; j < n; j++) a[j] -= b[j];
}

void poly_neg(double *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    for (size_t j = 0; j < n; j++) a[j] = -a[j];
}

void poly_mulconst(double *a, double x, unsigned logn) {
    const size_t n = size_t{1} << logn;
    for (size_t j = 0; j < n; j++) a[j] *= x;
}

void poly_mul_fft(double *a, const double *b, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    for (size_t j = 0; j < hn; j++) {
        double ar = a[j], ai = a[j + hn], br = b[j], bi = b[j + hn];
        a[j] = ar * br - ai * bi;
        a[j + hn] = ar * bi + ai * br;
    }
}

void poly_muladj_fft(double *a, const double *b, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    for (size_t j = 0; j < hn; j++) {
        double ar = a[j], ai = a[j + hn], br = b[j], bi = -b[j + hn];
        a[j] = ar * br - ai * bi;
        a[j + hn] = ar * bi + ai * br;
    }
}

void poly_norm2_fft(double *d, const double *a, const double *b, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    for (size_t j = 0; j < hn; j++) {
        d[j] = (a[j] * a[j] + a[j + hn] * a[j + hn]) + (b[j] * b[j] + b[j + hn] * b[j + hn]);
    }
}

}  // namespace kv::falcon
