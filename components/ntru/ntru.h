// NTRU equation solver shared by Falcon and HAWK key generation: given small
// f, g in Z[x]/(x^n+1), finds F, G with f*G - g*F = c, reduced against (f, g)
// (Falcon specification v1.2, section 3.8.2, Algorithms 6 NTRUSolve and 7
// Reduce, realised as in its section 4.4.3; HAWK key generation uses the same
// solver with c = 1).
//
// Method: field norms N(f) = f0^2 - x f1^2 down to degree 1 (exact), a binary
// extended GCD there with a fixed number of 31-step groups, then at each degree
// the lift F = F'(x^2) g(-x), G = G'(x^2) f(-x) and Reduce: k is rounded from
// (F f* + G g*)/(f f* + g g*) computed with a double-precision FFT on the top
// 62 bits of the coefficients, scaled to remove about 29 bits per round, and
// (F, G) -= k (f, g) is applied exactly; rounds repeat until k = 0. Products of
// degree >= 64 use NTTs modulo up to 24 primes below 2^31 and the CRT; smaller
// ones use schoolbook on 31-bit limbs. At the top degree (where F, G end
// small) the lift and Reduce work in single words modulo one prime: the
// numerator F f* + G g* and the denominator are exact there, the quotient is
// rounded with one FFT, and the result is accepted after an exact check of
// f G - g F = c (components/ntru/top.cpp). One level below, the first Babai
// round reads the unreduced F, G in lifted form and its result is computed
// in single words modulo two primes (components/ntru/level1.cpp). The first
// field norm is computed modulo one prime too. Inputs that exceed these
// methods' word sizes (never the schemes' keys) are solved again with big
// integers throughout, given scratch_bytes_any_input() bytes.
//
// Memory: no tower of norms is kept: each level's (f_d, g_d) is recomputed
// from (f, g) when the ascent reaches it, and only the solution of the level
// below is carried up. Reduce holds three FFT buffers per round (the
// transforms of f and g are recomputed rather than kept) and reuses them for
// the exact products k f, k g. The FFT roots and the NTT tables of the top
// level are compile-time tables. The Babai FFT runs in place on half-packed real polynomials, and
// residue products build their CRT result in the output (mixed radix), so no
// per-prime residue table is kept.
//
// Secret data: arithmetic is branch-free and index-free on coefficient values.
// For the keys of Falcon and HAWK (degree 512 or 1024 with c = q or c = 1)
// every size is fixed per level (components/ntru/sizes.h): buffer sizes,
// loop bounds and the number of Babai rounds follow the table, the scale of
// each round's multiplier is a secret shift, and a key beyond the table is
// refused (Status::kOverflow; key generation draws again). Only verdicts are
// declassified there, each with its reason at the call site: no solution,
// f and g vanishing together at a root, a size beyond the table, the bound
// on F, G. Valgrind with KV_CTGRIND (test_falcon_ct, test_hawk_ct) marks
// f and g secret through the whole solve. Other inputs (other degrees or
// right-hand sides: tests, the any-input contract) use measured sizes,
// which are declassified: the largest coefficient size at each level, the
// scale of k and the round count of Reduce.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/ntru/scratch_model.h"

namespace kv::ntru {

// Largest supported degree exponent (n = 2^logn, logn in 1..kMaxLogn).
constexpr unsigned kMaxLogn = 10;

// Bytes of scratch with which solve() handles the keys of Falcon and HAWK
// (logn in 1..10; 0 for other logn); a constant expression, so callers size
// stack areas with it: 20 n + 256 bytes (n = 2^logn >= 256; 20 n + 1024
// below), e.g. 10496 for n = 512 and 20736 for n = 1024. An input whose working set exceeds the
// area given (far larger coefficients than the schemes' keys have) makes
// solve() fail cleanly; key generation then draws new f, g, as it does for
// every failure of the solver.
constexpr size_t scratch_bytes(unsigned logn) {
    return logn < 1 || logn > kMaxLogn ? 0 : detail::scratch_model_keys(logn);
}

// Bytes of scratch with which solve() handles every int8 input (worst-case
// model): logn 1..10 -> 8632, 9288, 10448, 12728, 17328, 26544, 45272, 83256,
// 160912 and 320024 bytes; 0 for other logn.
constexpr size_t scratch_bytes_any_input(unsigned logn) {
    return logn < 1 || logn > kMaxLogn ? 0 : detail::scratch_model_any_input(logn);
}

// Solves f*G - g*F = c over Z[x]/(x^n+1), n = 2^logn, logn in 1..10.
//   f, g:  n coefficients each (any int8 values).
//   c:     right-hand side, 1 <= c < 2^31 (Falcon: q = 12289; HAWK: 1).
//   bound: largest accepted |F_i|, |G_i| (0..32767; HAWK: 127).
//   F, G:  n coefficients each, written only on success.
//   scratch, scratch_len: working memory (scratch_bytes(logn) bytes for keys,
//          scratch_bytes_any_input(logn) for any f, g), any alignment
//          (alignas(kArenaAlign) gives aligned vector pieces); the used part
//          is wiped before return.
// Returns true with (F, G) Babai-reduced against (f, g): the result of Reduce
// is the same from any starting solution, given exact final rounding, and it
// equals the F, G of the Falcon and HAWK test vectors' keys.
// Returns false, leaving F and G untouched, when N(f) and N(g) at degree 1 are
// not coprime (Algorithm 6 aborts; for c = 1 no solution exists then), when
// the reduced F, G exceed bound, when the working set exceeds scratch_len,
// for the keys of Falcon and HAWK when a size exceeds the fixed table (about
// 1 % of the keys at degree 512, 3 % at 1024), or for other inputs when a
// reduced (F, G) at some level exceeds the size of (f, g) there by more than
// 96 bits.
[[nodiscard]] bool solve(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int16_t *F, int16_t *G,
           uint8_t *scratch, size_t scratch_len);

// The same with F, G as int8 coefficients, for bounds up to 127 (Falcon and
// HAWK keys); a larger bound returns false.
[[nodiscard]] bool solve(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int8_t *F, int8_t *G,
                         uint8_t *scratch, size_t scratch_len);

}  // namespace kv::ntru
