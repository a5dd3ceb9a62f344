// Arithmetic in Z_q[x]/(x^n + 1), q = 12289, through the NTT (Falcon
// specification v1.2, sections 3.5 and 4.2.2): public-key computation
// h = g/f, recomputation of G = g F / f (section 3.11.5) and the product
// s2 h of verification. Constant time: no branch or index on values.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::falcon {

// In place, values in [0, q): coefficients -> NTT representation.
void ntt(uint16_t *a, unsigned logn);
// In place, values in [0, q): NTT representation -> coefficients.
void intt(uint16_t *a, unsigned logn);

// Signed small value -> [0, q) and back ([0, q) -> (-q/2, q/2]).
inline uint16_t modq_from_signed(int32_t x) {
    x += static_cast<int32_t>(12289) & -static_cast<int32_t>(static_cast<uint32_t>(x) >> 31);
    return static_cast<uint16_t>(x);
}
inline int32_t modq_to_signed(uint32_t x) {
    int32_t y = static_cast<int32_t>(x);
    return y - (static_cast<int32_t>(12289) & -static_cast<int32_t>(static_cast<uint32_t>(6144 - y) >> 31));
}

// out = num / den in Z_q[x]/(x^n+1) for small signed num and den (n values
// each). Returns 0, or -1 when den is not invertible modulo q (out is then
// unspecified). tmp: 2n uint16_t of scratch.
[[nodiscard]] int modq_div_small(uint16_t *out, const int8_t *num, const int8_t *den, unsigned logn, uint16_t *tmp);

// G = g F / f mod q with coefficients in (-q/2, q/2]. Returns 0 when f is
// invertible modulo q and every coefficient of G lies in [-127, 127], else -1
// (G is then unspecified). tmp: 3n uint16_t of scratch.
[[nodiscard]] int recompute_G(int8_t *G, const int8_t *f, const int8_t *g, const int8_t *F, unsigned logn, uint16_t *tmp);

// Pointwise product in NTT representation: a *= b.
void ntt_mul(uint16_t *a, const uint16_t *b, unsigned logn);

}  // namespace kv::falcon
