// Floating-point FFT over Q[x]/(x^m+1) for the Babai rounding of Reduce
// (Falcon specification v1.2, sections 3.6.1 and 4.4.3): a real polynomial is
// evaluated at one root of each conjugate pair, via one complex DFT of size m/2
// of the twisted half-packed sequence (a_k + i a_{k+m/2}) psi^k, psi = e^(i pi/m),
// in place: the real polynomial itself is held half-packed, c[k] = (a_k, a_{k+m/2}).
// The roots come from one compile-time table of exp(i*theta) for theta in
// [0, pi/4] (steps of pi/1024, which serve every size up to 1024); the other
// roots follow by the symmetries of sine and cosine.
#include <cmath>

#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

// Largest transform size: roots are exp(i pi k / kN) for k < kN.
constexpr size_t kN = 1024;

// cos and sin of x in [0, pi/4] by their Taylor series (terms below 2^-60).
constexpr Cplx cos_sin(double x) {
    double c = 0.0, s = 0.0, term = 1.0;  // term = x^j / j!
    for (int j = 0; j <= 24; j++) {
        if (j > 0) term = term * x / j;
        double v = (j / 2) % 2 == 0 ? term : -term;
        if (j % 2 == 0) c += v;
        else s += v;
    }
    return Cplx{c, s};
}

struct RootTable {
    Cplx t[kN / 4 + 1];
};
constexpr RootTable make_roots() {
    RootTable r{};
    for (size_t k = 0; k <= kN / 4; k++) r.t[k] = cos_sin(3.14159265358979323846 * static_cast<double>(k) / kN);
    return r;
}
constexpr RootTable kRoots = make_roots();

// exp(i pi k / kN) for k < kN (k public), from the table of the first eighth
// of the circle: cos and sin swap across pi/4, and a quarter turn is a
// product by i.
inline Cplx root(size_t k) {
    const Cplx *T = kRoots.t;
    const size_t n = kN, h = n / 2, q = n / 4;
    const bool upper = k >= h;
    const size_t r = upper ? k - h : k;
    Cplx z = r <= q ? T[r] : Cplx{T[h - r].im, T[h - r].re};
    return upper ? Cplx{-z.im, z.re} : z;
}

inline Cplx mul(Cplx a, Cplx b) { return Cplx{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Cplx mul_conj(Cplx a, Cplx b) { return Cplx{a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im}; }

}  // namespace

// Output at root psi^(4j+1) for the DFT index j, in bit-reversed DFT order.
void fft_forward(Cplx *c, size_t m) {
    const size_t n = kN;
    size_t N = m / 2;
    for (size_t k = 0; k < N; k++) c[k] = mul(c[k], root(k * (n / m)));
    // Decimation in frequency, natural order in, bit-reversed order out;
    // w_len^j = exp(2 pi i j / len) = root(j * 2n / len).
    for (size_t len = N; len >= 2; len >>= 1) {
        size_t half = len / 2;
        size_t step = 2 * n / len;
        for (size_t s = 0; s < N; s += len) {
            for (size_t j = 0; j < half; j++) {
                Cplx u = c[s + j], v = c[s + j + half];
                c[s + j] = Cplx{u.re + v.re, u.im + v.im};
                c[s + j + half] = mul(Cplx{u.re - v.re, u.im - v.im}, root(j * step));
            }
        }
    }
}

void fft_inverse(Cplx *c, size_t m) {
    const size_t n = kN;
    size_t N = m / 2;
    // Decimation in time, bit-reversed order in, natural order out, conjugate roots.
    for (size_t len = 2; len <= N; len <<= 1) {
        size_t half = len / 2;
        size_t step = 2 * n / len;
        for (size_t s = 0; s < N; s += len) {
            for (size_t j = 0; j < half; j++) {
                Cplx u = c[s + j], v = mul_conj(c[s + j + half], root(j * step));
                c[s + j] = Cplx{u.re + v.re, u.im + v.im};
                c[s + j + half] = Cplx{u.re - v.re, u.im - v.im};
            }
        }
    }
    double inv = 1.0 / static_cast<double>(N);
    for (size_t k = 0; k < N; k++) {
        Cplx v = mul_conj(c[k], root(k * (n / m)));
        c[k] = Cplx{v.re * inv, v.im * inv};
    }
}

}  // namespace kv::ntru
