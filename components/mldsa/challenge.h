// Products with the challenge c of ML-DSA signing (FIPS 204 Algorithm 7,
// c s1 and c s2) computed from c's nonzero coefficients: c has tau
// coefficients +-1 (SampleInBall, Algorithm 29) and s1, s2 have coefficients
// in [-eta, eta], so c s is the sum of tau signed negacyclic shifts of s,
// with |(c s)_i| <= tau eta < 2^15. c is public (its hash is in the
// signature); s is secret and only ever added. The product dispatches to
// its AVX2 twin where the processor has it, otherwise to its portable twin
// (bit-identical results; both in native/x86_64/kernels.h, the tests
// compare them).
#pragma once
#include <cstdint>

#include "components/mldsa/params.h"

namespace kv::mldsa {

// The nonzero coefficients of a challenge: c = sum_k sign[k] X^pos[k].
template <int TAU>
struct ChallengeTerms {
    uint8_t pos[TAU];
    int8_t sign[TAU];  // +1 or -1
};

// s ready for shifting: d[0 .. N) = -s, d[N .. 2N) = s (so that the
// coefficient i of X^j s is d[N + i - j]), for |s_i| < 2^15.
struct ShiftTable {
    int16_t d[2 * N];
};
void make_shift_table(ShiftTable &t, const int32_t s[N]);

// out_i = (c s)_i exactly, for c with n terms (n <= 64) and the shift table
// of s; n |s|max must stay below 2^15.
void challenge_product(int32_t out[N], const uint8_t *pos, const int8_t *sign, int n, const ShiftTable &t);

}  // namespace kv::mldsa
