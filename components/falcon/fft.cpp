// FFT over R[x]/(x^n + 1) in the split-tree order, splitfft and mergefft
// (Falcon specification v1.2, Algorithms 1 and 2, section 4.2.1).
#include "components/falcon/fft.h"

#include "common/cpu.h"
#include "components/falcon/fft_body.h"
#include "components/falcon/native/x86_64/kernels.h"

namespace kv::falcon {

// Transforms and coordinate-wise arithmetic on arrays of 2^logn doubles. fft and ifft choose a
// kernel at run time, while splitting and merging use the shared inline bodies directly.
// Transforms, splits and merges index the same twiddle table, so its order fixes where each root's
// value sits in an array.
const Complex FFT_ROOTS[512] = {
#include "components/falcon/fft_roots.inc"
};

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

void split_fft(double *f0, double *f1, const double *f, unsigned logn) { split_fft_body(f0, f1, f, logn); }

void split_fft_selfadj(double *f0, double *f1, const double *f, unsigned logn) {
    split_fft_selfadj_body(f0, f1, f, logn);
}

void merge_fft(double *f, const double *f0, const double *f1, unsigned logn) { merge_fft_body(f, f0, f1, logn); }

// Being linear, this works on coefficients and on FFT values alike, as long as both operands are
// in the same form.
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
        // All four parts are read before either write, so b may be a itself. For example, (1 +
        // 2i)(3 + 4i) gives -5 + 10i.
        double ar = a[j], ai = a[j + hn], br = b[j], bi = b[j + hn];
        a[j] = ar * br - ai * bi;
        a[j + hn] = ar * bi + ai * br;
    }
}

void poly_muladj_fft(double *a, const double *b, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    for (size_t j = 0; j < hn; j++) {
        // The adjoint is the complex conjugate at each root, hence the negated bi: 1 + 2i times
        // adj(3 + 4i) gives 11 + 2i.
        double ar = a[j], ai = a[j + hn], br = b[j], bi = -b[j + hn];
        a[j] = ar * br - ai * bi;
        a[j + hn] = ar * bi + ai * br;
    }
}

void poly_norm2_fft(double *d, const double *a, const double *b, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    for (size_t j = 0; j < hn; j++) {
        // d may be a, as key generation does: step j writes d[j] only after its last read. The
        // upper half of a then keeps stale imaginary parts.
        d[j] = (a[j] * a[j] + a[j + hn] * a[j + hn]) + (b[j] * b[j] + b[j + hn] * b[j + hn]);
    }
}

}  // namespace kv::falcon
