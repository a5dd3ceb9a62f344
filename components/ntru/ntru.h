// NTRU equation solver shared by Falcon and HAWK key generation: given small
// f, g in Z[x]/(x^n+1), finds F, G with f*G - g*F = c, reduced against (f, g)
// (Falcon specification v1.2, section 3.8.2, Algorithms 6 NTRUSolve and 7
// Reduce; HAWK key generation uses the same solver with c = 1).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::ntru {

// Largest supported degree exponent (n = 2^logn, logn in 1..kMaxLogn).
constexpr unsigned kMaxLogn = 10;

// Bytes of scratch that solve() needs for degree 2^logn (logn in 1..10); 0 for
// other logn. The figure covers every int8 input (see solve.cpp for the size
// model); for logn 9 and 10 it is about 0.2 and 0.4 MiB.
size_t scratch_bytes(unsigned logn);

// Solves f*G - g*F = c over Z[x]/(x^n+1), n = 2^logn.
//   f, g:  n coefficients each (any int8 values).
//   c:     right-hand side, 1 <= c < 2^31 (Falcon: q = 12289; HAWK: 1).
//   bound: largest accepted |F_i|, |G_i| (at most 32767).
//   F, G:  n coefficients each, written only on success.
//   scratch, scratch_len: working memory, at least scratch_bytes(logn) bytes,
//          any alignment; wiped before return.
// Returns true with (F, G) Babai-reduced against (f, g): the unique result of
// Reduce started from any solution, as long as its last rounding is exact.
// Returns false when the field norms of f and g down to degree 1 are not
// coprime (Algorithm 6 aborts; no solution then exists for c = 1), when the
// reduced F, G exceed bound, or (never for Falcon or HAWK keys) when a size
// limit inside the solver is hit or the scratch is too small; F and G are then
// left untouched.
bool solve(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int16_t *F, int16_t *G,
           uint8_t *scratch, size_t scratch_len);

}  // namespace kv::ntru
