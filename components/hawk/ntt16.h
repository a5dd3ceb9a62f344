// Negacyclic number-theoretic transforms over Z_q[x]/(x^n + 1) for the 16-bit
// primes q = 25601 (n <= 512), 12289 and 18433 (n <= 1024), with which HAWK
// signing computes w1 = f d1 - g d0 (components/hawk/w1.h). Residues are
// signed 16-bit values; products are signed Montgomery products with R = 2^16
// (the high half of a w minus the high half of (a w q^-1 mod 2^16) q), and
// every butterfly layer ends with a Barrett reduction into [-q/2 - 1, q/2 + 1],
// so that no intermediate leaves int16. The entry points choose the AVX2
// kernels (native/x86_64/) where the processor has them and the portable
// twins otherwise; the twins perform the same 16-bit operations (low and high
// halves of products, rounded shifts) and give bit-identical results.
// Constant time: no branch or index depends on the residues.
//
// Twiddle layout as in common/mod31.h: g[k] = zeta^rev(k) R, ig[k] =
// zeta^-rev(k) R (centered), rev over L bits, zeta a primitive 2^(L+1)-th
// root of unity; a table serves every logn <= L.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

struct Q16 {
    int16_t q;
    int16_t qinv;     // q^-1 mod 2^16
    int16_t bv;       // Barrett: round(2^(16 + s) / q)
    int16_t bround;   // Barrett: 2^(15 - s), the rounded shift by s as a rounding high product
    unsigned lmax;    // L: the largest supported logn
    int16_t scale[11], scale_q[11];  // R^2 / 2^logn (and times q^-1 mod 2^16): ends the inverse transform
    int16_t g[1024], gq[1024];       // forward twiddles, and times q^-1 mod 2^16
    int16_t ig[1024], igq[1024];     // inverse twiddles, and times q^-1 mod 2^16
};

extern const Q16 Q16_25601;  // n <= 512
extern const Q16 Q16_12289;  // n <= 1024
extern const Q16 Q16_18433;  // n <= 1024

// Forward transform of 2^logn residues in [-q/2 - 1, q/2 + 1] (logn >= 5,
// logn <= m.lmax); outputs in the same range.
void ntt16(int16_t *a, unsigned logn, const Q16 &m);
void ntt16_portable(int16_t *a, unsigned logn, const Q16 &m);

// Inverse transform, times R (so that it undoes a pointwise Montgomery
// product: intt16(mul_sub16(...)) gives the plain residues); inputs in
// [-q/2 - 1, q/2 + 1], outputs in (-q, q).
void intt16(int16_t *a, unsigned logn, const Q16 &m);
void intt16_portable(int16_t *a, unsigned logn, const Q16 &m);

// a[i] <- (a[i] b[i] - c[i] d[i]) / R, reduced into [-q/2 - 1, q/2 + 1]; all
// inputs in that range; n a multiple of 16.
void mul_sub16(int16_t *a, const int16_t *b, const int16_t *c, const int16_t *d, size_t n, const Q16 &m);
void mul_sub16_portable(int16_t *a, const int16_t *b, const int16_t *c, const int16_t *d, size_t n, const Q16 &m);

}  // namespace kv::hawk
