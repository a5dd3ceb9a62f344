// Pseudorandom sampling for ML-DSA (FIPS 204 section 7.3): RejNTTPoly
// (Algorithm 30) for ExpandA (32), RejBoundedPoly (31) for ExpandS (33),
// ExpandMask (34) and SampleInBall (29). One polynomial per call, so that a
// multi-way (vector) sampler can replace a group of calls later.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/mldsa/poly.h"

namespace kv::mldsa {

// Entry A[row][col] of ExpandA(rho): RejNTTPoly(rho || col || row) over
// SHAKE128. Coefficients in [0, q). rho: 32 bytes.
void expand_a_entry(NttPoly &a, const uint8_t rho[SEED_BYTES], int row, int col);

// RejBoundedPoly(rho' || IntegerToBytes(index, 2)) over SHAKE256, eta = 2 or
// 4: coefficients in [-eta, eta]. rho': 64 bytes (secret). Which candidates
// are rejected depends on the secret stream; rejected values carry no
// information about the accepted ones (rejection decision only).
template <int ETA>
void expand_s_poly(Poly &s, const uint8_t rhoprime[CRH_BYTES], uint16_t index);

// Polynomial y of ExpandMask(rho'', kappa) for kappa + r = counter (mod
// 2^16): BitUnpack(SHAKE256(rho'' || counter), gamma1 - 1, gamma1), so
// coefficients in [-gamma1 + 1, gamma1]. rho'': 64 bytes (secret).
template <int GAMMA1_BITS>
void expand_mask_poly(Poly &y, const uint8_t rhopp[CRH_BYTES], uint16_t counter);

// SampleInBall(ctilde): TAU coefficients +-1, the others 0. ctilde (len
// bytes) is the public commitment hash; positions depend on it alone.
template <int TAU>
void sample_in_ball(Poly &c, const uint8_t *ctilde, size_t len);

}  // namespace kv::mldsa
