// Pseudorandom sampling for ML-DSA (FIPS 204 section 7.3): RejNTTPoly
// (Algorithm 30) for ExpandA (32), RejBoundedPoly (31) for ExpandS (33),
// ExpandMask (34) and SampleInBall (29). The expansions work on whole rows
// and vectors, so that a multi-way (vector) sampler can replace the loop over
// polynomials inside them without touching their callers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/mldsa/poly.h"

namespace kv::mldsa {

// Row `row` of ExpandA(rho), entries 0..l-1: A[row][col] = RejNTTPoly(rho ||
// col || row) over SHAKE128. Coefficients in [0, q). rho: 32 bytes.
void expand_a_row(NttPoly *out, const uint8_t rho[SEED_BYTES], int row, int l);

// count polynomials of ExpandS: out[r] = RejBoundedPoly(rho' ||
// IntegerToBytes(first + r, 2)) over SHAKE256, eta = 2 or 4: coefficients in
// [-eta, eta]. rho': 64 bytes (secret). Which candidates are rejected depends
// on the secret stream; rejected values carry no information about the
// accepted ones (rejection decision only).
template <int ETA>
void expand_s(Poly *out, const uint8_t rhoprime[CRH_BYTES], int first, int count);

// ExpandMask(rho'', kappa): out[r] = BitUnpack(SHAKE256(rho'' ||
// IntegerToBytes(kappa + r mod 2^16, 2)), gamma1 - 1, gamma1) for r < l, so
// coefficients in [-gamma1 + 1, gamma1]. rho'': 64 bytes (secret).
template <int GAMMA1_BITS>
void expand_mask(Poly *out, const uint8_t rhopp[CRH_BYTES], uint16_t kappa, int l);

// SampleInBall(ctilde): TAU coefficients +-1, the others 0. ctilde (len
// bytes) is the public commitment hash; positions depend on it alone.
template <int TAU>
void sample_in_ball(Poly &c, const uint8_t *ctilde, size_t len);

}  // namespace kv::mldsa
