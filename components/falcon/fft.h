// Polynomials of R[x]/(x^n + 1) in FFT representation (Falcon specification
// v1.2, sections 3.5, 3.6 and 4.2.1): the FFT and its inverse, splitfft and
// mergefft (Algorithms 1 and 2), and coordinate-wise products.
//
// A real polynomial of degree n = 2^logn (logn >= 1) is kept as its values at
// the n/2 roots zeta of x^n + 1 with zeta^(n/2) = i (the other half are their
// conjugates): real parts at [0, n/2), imaginary parts at [n/2, n) of an array
// of n doubles, in the order of the split tree of fft_roots.inc. A
// self-adjoint polynomial (all values real) may be kept as its n/2 real parts
// only ("real FFT", noted FftReal). For n = 1 the representation is the single
// coefficient. Everything is plain IEEE-754 binary64, no data-dependent branch.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::falcon {

struct Complex {
    double re, im;
};

// Twiddle of node k of the split tree, k = 1..511.
extern const Complex FFT_ROOTS[512];

// In place: coefficients of f (n doubles) -> FFT representation. Chooses
// the AVX2 twin where the processor has it, the portable twin otherwise
// (identical results; native/x86_64/kernels.h).
void fft(double *f, unsigned logn);
// In place: FFT representation -> coefficients (dispatched likewise).
void ifft(double *f, unsigned logn);

// splitfft: f (degree n) -> f0, f1 (degree n/2 each) with f = f0(x^2) + x f1(x^2).
// Outputs must not overlap the input.
void split_fft(double *f0, double *f1, const double *f, unsigned logn);
// mergefft: the inverse of split_fft; f must not overlap f0 or f1.
void merge_fft(double *f, const double *f0, const double *f1, unsigned logn);
// split_fft of a self-adjoint f given as n/2 real values: f0 is self-adjoint
// (n/4 real values), f1 general (n/2 doubles). For logn = 1, f0 = f[0], f1 = 0.
void split_fft_selfadj(double *f0, double *f1, const double *f, unsigned logn);

// Coordinate-wise operations on FFT representations of degree 2^logn.
void poly_add(double *a, const double *b, unsigned logn);             // a += b
void poly_sub(double *a, const double *b, unsigned logn);             // a -= b
void poly_neg(double *a, unsigned logn);                              // a = -a
void poly_mul_fft(double *a, const double *b, unsigned logn);         // a *= b
void poly_muladj_fft(double *a, const double *b, unsigned logn);      // a *= adj(b)
void poly_mulconst(double *a, double x, unsigned logn);               // a *= x
// d = a adj(a) + b adj(b), the n/2 real values of a self-adjoint polynomial.
void poly_norm2_fft(double *d, const double *a, const double *b, unsigned logn);

// Rounds x to the nearest integer (ties to even) for |x| < 2^51, without
// branches or a library call.
inline int64_t fpr_rint(double x) {
    constexpr double M = 6755399441055744.0;  // 1.5 * 2^52
    double y = (x + M) - M;
    return static_cast<int64_t>(y);
}

}  // namespace kv::falcon
