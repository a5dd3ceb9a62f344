// Floating-point FFT over Q[x]/(x^m+1) for the Babai rounding of Reduce
// (Falcon specification v1.2, sections 3.6.1 and 4.4.3): a real polynomial is
// evaluated at one root of each conjugate pair, via one complex DFT of size m/2
// of the twisted half-packed sequence (a_k + i a_{k+m/2}) psi^k, psi = e^(i pi/m),
// in place: the real polynomial itself is held half-packed, c[k] = (a_k, a_{k+m/2}).
// The table holds exp(i*theta) for theta in [0, pi/4] only; the other roots
// follow by the symmetries of sine and cosine.
#include <cmath>

#include "components/ntru/internal.h"

namespace kv::ntru {

size_t fft_roots_count(unsigned logn) { return logn < 2 ? 2 : (size_t{1} << (logn - 2)) + 1; }

void fft_roots(Cplx *T, unsigned logn) {
    size_t n = size_t{1} << logn;
    const double pi = 3.14159265358979323846;
    for (size_t k = 0; k < fft_roots_count(logn); k++) {
        double t = pi * static_cast<double>(k) / static_cast<double>(n);
        T[k] = Cplx{std::cos(t), std::sin(t)};
    }
}

namespace {

// exp(i pi k / n) for k < n (k public), from the table of the first eighth of
// the circle: cos and sin swap across pi/4, and a quarter turn is a product by i.
inline Cplx root(const Cplx *T, size_t k, size_t n) {
    const size_t h = n / 2, q = n / 4;
    const bool upper = k >= h;
    const size_t r = upper ? k - h : k;
    Cplx z = r <= q ? T[r] : Cplx{T[h - r].im, T[h - r].re};
    return upper ? Cplx{-z.im, z.re} : z;
}

inline Cplx mul(Cplx a, Cplx b) { return Cplx{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Cplx mul_conj(Cplx a, Cplx b) { return Cplx{a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im}; }

}  // namespace

// Output at root psi^(4j+1) for the DFT index j, in bit-reversed DFT order.
void fft_forward(Cplx *c, size_t m, const Cplx *T, unsigned logn) {
    size_t n = size_t{1} << logn;
    size_t N = m / 2;
    for (size_t k = 0; k < N; k++) c[k] = mul(c[k], root(T, k * (n / m), n));
    // Decimation in frequency, natural order in, bit-reversed order out;
    // w_len^j = exp(2 pi i j / len) = T[j * 2n / len].
    for (size_t len = N; len >= 2; len >>= 1) {
        size_t half = len / 2;
        size_t step = 2 * n / len;
        for (size_t s = 0; s < N; s += len) {
            for (size_t j = 0; j < half; j++) {
                Cplx u = c[s + j], v = c[s + j + half];
                c[s + j] = Cplx{u.re + v.re, u.im + v.im};
                c[s + j + half] = mul(Cplx{u.re - v.re, u.im - v.im}, root(T, j * step, n));
            }
        }
    }
}

void fft_inverse(Cplx *c, size_t m, const Cplx *T, unsigned logn) {
    size_t n = size_t{1} << logn;
    size_t N = m / 2;
    // Decimation in time, bit-reversed order in, natural order out, conjugate roots.
    for (size_t len = 2; len <= N; len <<= 1) {
        size_t half = len / 2;
        size_t step = 2 * n / len;
        for (size_t s = 0; s < N; s += len) {
            for (size_t j = 0; j < half; j++) {
                Cplx u = c[s + j], v = mul_conj(c[s + j + half], root(T, j * step, n));
                c[s + j] = Cplx{u.re + v.re, u.im + v.im};
                c[s + j + half] = Cplx{u.re - v.re, u.im - v.im};
            }
        }
    }
    double inv = 1.0 / static_cast<double>(N);
    for (size_t k = 0; k < N; k++) {
        Cplx v = mul_conj(c[k], root(T, k * (n / m), n));
        c[k] = Cplx{v.re * inv, v.im * inv};
    }
}

}  // namespace kv::ntru
