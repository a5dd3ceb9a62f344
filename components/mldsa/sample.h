// Pseudorandom sampling for ML-DSA (FIPS 204 section 7.3): RejNTTPoly
// (Algorithm 30) for ExpandA (32), RejBoundedPoly (31) for ExpandS (33),
// ExpandMask (34) and SampleInBall (29). The expansions work on whole rows
// and vectors, so that the polynomials are drawn four at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/mldsa/poly.h"

namespace kv::mldsa {

// Entries first .. first + count - 1 of ExpandA(rho) for a k x l matrix,
// counted in row-major order, to out[0 .. count): entry e is A[e / l][e % l]
// = RejNTTPoly(rho || e % l || e / l) over SHAKE128. Coefficients in [0, q).
// rho: 32 bytes. Any run of rows may be drawn on its own (the callers that
// use each entry once keep a few rows at a time).
void expand_a(NttPoly *out, const uint8_t rho[SEED_BYTES], int l, int first, int count);

// The rows of A that key generation and verification expand at a time: a
// whole number of groups of four entries where l is not a multiple of 4.
consteval int a_rows_per_pass(const Params &p) { return p.l % 4 == 0 ? 1 : 4; }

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
