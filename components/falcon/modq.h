// Arithmetic in Z_q[x]/(x^n + 1), q = 12289, through the NTT (Falcon
// specification v1.2, sections 3.5 and 4.2.2), with the shared 16-bit
// arithmetic of common/modq16.h: public-key computation h = g/f,
// recomputation of G = g F / f (section 3.11.5); verification computes
// s2 h with the same functions. Constant time: no branch or index on values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/modq16.h"
#include "components/falcon/params.h"

namespace kv::falcon {

// 7 is a primitive 2048-th root of unity modulo q (7^1024 = -1).
using ModQ = modq16::Modulus<Q, 7>;

// out = num / den in Z_q[x]/(x^n+1) for small signed num and den (n values
// each), in [0, q). Returns 0, or -1 when den is not invertible modulo q
// (out is then unspecified). tmp: 2n uint16_t of scratch. n >= 2.
[[nodiscard]] int modq_div_small(uint16_t *out, const int8_t *num, const int8_t *den, unsigned logn, uint16_t *tmp);

// G = g F / f mod q with coefficients in (-q/2, q/2]. Returns 0 when f is
// invertible modulo q and every coefficient of G lies in [-127, 127], else -1
// (G is then unspecified). tmp: 3n uint16_t of scratch. n >= 2.
[[nodiscard]] int recompute_G(int8_t *G, const int8_t *f, const int8_t *g, const int8_t *F, unsigned logn, uint16_t *tmp);

}  // namespace kv::falcon
