// Internal interfaces of the NTRU solver: its working memory, big-integer
// polynomials, and the steps of NTRUSolve (Falcon specification v1.2,
// section 3.8.2 and section 4.4.3).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/stack_arena.h"
#include "components/ntru/bigint.h"

namespace kv::ntru {

// Outcome of solve_status(): kNoSolution when N(f), N(g) at degree 1 are not
// coprime, kOverBound when the reduced F, G exceed the caller's bound, kLimit
// for arguments out of range, scratch too small or an internal size limit,
// kOverflow when a key of Falcon or HAWK exceeds the fixed sizes of sizes.h
// (key generation then draws again).
enum class Status { kOk, kNoSolution, kOverBound, kLimit, kOverflow };

// Where the solution goes: int16 coefficients (F16, G16) or int8 ones (F8,
// G8, for bounds up to 127); the other pair is null.
struct Output {
    int16_t *F16, *G16;
    int8_t *F8, *G8;
    // Coefficient i of F and G (values within the caller's bound).
    void put(size_t i, int32_t Fi, int32_t Gi) const {
        if (F16 != nullptr) {  // public: the caller's choice of type
            F16[i] = static_cast<int16_t>(Fi);
            G16[i] = static_cast<int16_t>(Gi);
        } else {
            F8[i] = static_cast<int8_t>(Fi);
            G8[i] = static_cast<int8_t>(Gi);
        }
    }
};

// solve() with the reason of a failure (same arguments and outputs).
Status solve_status(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int16_t *F,
                    int16_t *G, uint8_t *scratch, size_t scratch_len);

// solve_status() with one method at the top level and no fallback: single
// words modulo a prime (word_top) or big integers. For tests comparing them.
Status solve_status_top(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int16_t *F,
                        int16_t *G, bool word_top, uint8_t *scratch, size_t scratch_len);

// Working memory: the caller's scratch area (common/stack_arena.h). A request
// that does not fit returns nullptr, and the solver then reports failure.
using Arena = kv::StackArena;

// A polynomial of n coefficients, coefficient i at d + i*w (w limbs), each a
// signed big integer with -2^bits <= value < 2^bits. bits is public: a proven
// bound or a declassified measurement.
struct BigPoly {
    Limb *d;
    size_t n;
    size_t w;
    unsigned bits;
    Limb *coef(size_t i) const { return d + i * w; }
};

// Signed size of the largest coefficient of a and b (b may be null), i.e. the
// least s with -2^s <= a_i, b_i < 2^s; constant time, result still secret.
unsigned poly_size(const BigPoly &a, const BigPoly *b);

// Bound on the signed size of a product of polynomials mod x^m+1 with
// coefficient sizes sa, sb (each coefficient a sum of m products).
constexpr unsigned product_bits(unsigned sa, unsigned sb, size_t m) { return sa + sb + log2_exact(m) + 1; }

// out <- a * b mod x^m + 1 (m = a.n = b.n = out.n). out.w must hold
// product_bits(a.bits, b.bits, m); out.bits is set to that bound. Returns false
// only when the arena is exhausted.
[[nodiscard]] bool poly_mul(BigPoly &out, const BigPoly &a, const BigPoly &b, Arena &arena);

// Residue number system products (ntt.cpp): out <- a * b mod x^m+1 through
// negacyclic NTTs modulo rns_primes(bits) primes below 2^31 and the CRT
// (Garner), for m >= 2. Returns false when more than kMaxPrimes primes
// (scratch_model.h) would be needed (callers then use schoolbook) or the arena
// is exhausted.
size_t rns_primes(unsigned bits);
[[nodiscard]] bool mul_rns(BigPoly &out, const BigPoly &a, const BigPoly &b, Arena &arena);

// out (m/2 coefficients) <- N(f) = f0^2 - x f1^2, the field norm of f (m
// coefficients) onto Z[x]/(x^(m/2)+1) (Falcon specification eq. 3.25); out.w
// must hold 2*f.bits + log2(m) + 1 bits. out.bits is set to that bound.
[[nodiscard]] bool field_norm(BigPoly &out, const BigPoly &f, Arena &arena);

// out (m coefficients) <- Fp(x^2) * g(-x) mod x^m+1, Fp with m/2 coefficients
// (Algorithm 6, lines 11-12). out.w must hold product_bits(Fp.bits, g.bits, m/2).
[[nodiscard]] bool lift(BigPoly &out, const BigPoly &Fp, const BigPoly &g, Arena &arena);

// In place: c[0..m/2) holds a real polynomial a[0..m) half-packed,
// c[k] = (a_k, a_{k+m/2}), and receives its values at the roots of x^m+1 (one
// of each conjugate pair), in an internal order shared with fft_inverse.
void fft_forward(Cplx *c, size_t m);
// In place: c (an FFT) <- the half-packed real polynomial whose FFT it is.
void fft_inverse(Cplx *c, size_t m);

// Algorithm 7 Reduce: repeatedly (F, G) -= k*(f, g) with k rounded from
// (F f* + G g*)/(f f* + g g*) in floating point, scaled to shrink F, G by about
// 29 bits per round, until k = 0. F and G keep their storage (w limbs);
// F.bits/G.bits are set to the measured final size. Returns false when the
// arena is exhausted or F, G do not fit their storage.
[[nodiscard]] bool reduce(BigPoly &F, BigPoly &G, const BigPoly &f, const BigPoly &g, Arena &arena);

// Reduce with a fixed number of rounds and nothing declassified but the
// failure verdict "f and g vanish together at a root": each round takes the
// top 62 bits of F, G and f, g at their actual (secret) sizes, picks the
// scale of k from the largest quotient as reduce() does, and subtracts
// k 2^s (f, g) with s a secret shift. F, G keep their storage; their bits
// fields are left to the caller. Returns false when the arena is exhausted
// or on that verdict.
[[nodiscard]] bool reduce_fixed(BigPoly &F, BigPoly &G, const BigPoly &f, const BigPoly &g, unsigned rounds,
                                Arena &arena);

// Level 1 of the ascent (level1.cpp), degree m = f.n >= 8: from F', G'
// (degree m/2) and f, g of this level, all one limb per coefficient below
// 2^30, the lift and the first Babai round without writing out the unreduced
// F, G. F, G (m one-limb coefficients each) are taken from the arena past
// its mark on entry, after m words of dead scratch. Returns false when a size
// limit of this method is exceeded or the arena is exhausted.
// With fixed = true (keys of sizes.h) the scale of k is fixed at 1 and a
// multiplier beyond 29 bits fails; F.bits and G.bits are then 30 (a bound
// checked without declassifying the size).
[[nodiscard]] bool lift_reduce_words(BigPoly &F, BigPoly &G, const BigPoly &Fp, const BigPoly &Gp, const BigPoly &f,
                                     const BigPoly &g, bool fixed, Arena &arena);

// The top level of the ascent (top.cpp): from the solution (F', G') of
// degree n/2 (one limb per coefficient, |F'_i|, |G'_i| < 2^30, G' stored
// right after F'; their storage is overwritten), the lift and Reduce at
// degree n modulo a single prime, then the checks of the result: the
// equation f G - g F = c (verified exactly) and the bound. Writes F, G only
// on success. Returns kLimit when a size limit of this method is exceeded.
// fixed_rounds = 0: rounds until k = 0. Otherwise exactly that many rounds,
// the last of which must find k = 0 (else kOverflow), and every failure of
// a size limit is kOverflow.
Status solve_top(const BigPoly &Fp, const BigPoly &Gp, const int8_t *f, const int8_t *g, unsigned logn, uint32_t c,
                 int32_t bound, const Output &out, unsigned fixed_rounds, Arena &arena);

// Extended GCD at degree 1 (Falcon specification section 4.4.3, binary GCD,
// grouped 31 steps at a time, fixed iteration count for the public sizes):
// finds u, v with x*u - y*v = 1 for x, y >= 0 given in xw limbs of size
// xy_bits. u, v are written in uw limbs (uw >= limbs_for_bits(xy_bits + 2)).
// Returns kNoSolution when gcd(x, y) != 1, kLimit when the arena is exhausted.
Status xgcd(Limb *u, Limb *v, size_t uw, const Limb *x, const Limb *y, size_t xw, unsigned xy_bits, Arena &arena);

// Round to nearest (ties to even) for |x| < 2^51, without a library call
// (the FPU's default rounding does it: no branch, no data-dependent time).
inline double round_ct(double x) {
    const double c = 6755399441055744.0;  // 1.5 * 2^52
    return (x + c) - c;
}

}  // namespace kv::ntru
