// Pseudorandom sampling for ML-DSA (FIPS 204 section 7.3): RejNTTPoly
// (Algorithm 30) for ExpandA (32), RejBoundedPoly (31) for ExpandS (33),
// ExpandMask (34) and SampleInBall (29). The expansions work on whole rows
// and vectors, so that the polynomials are drawn four at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/keccak/keccak4.h"
#include "components/mldsa/poly.h"

namespace kv::mldsa {

// Entries first .. first + count - 1 of ExpandA(rho) for a k x l matrix,
// counted in row-major order, to out[0 .. count): entry e is A[e / l][e % l]
// = RejNTTPoly(rho || e % l || e / l) over SHAKE128. Coefficients in [0, q).
// rho: 32 bytes. Any run of rows may be drawn on its own (the callers that
// use each entry once keep a few rows at a time).
void expand_a(NttPoly *out, const uint8_t rho[SEED_BYTES], int l, int first, int count);

// expand_a, and meanwhile hash = SHAKE256(msg, hash_len) (hash_len <= 136;
// msg public, such as a public key) in one lane of the same four-way
// permutations, which the entries of A leave free. Worth it when the
// one-way permutations that msg would take cost more than the four-way
// ones it adds (a one-way permutation costs about half a four-way one).
void expand_a_hashing(NttPoly *out, const uint8_t rho[SEED_BYTES], int l, int first, int count, uint8_t *hash,
                      size_t hash_len, const uint8_t *msg, size_t msg_len);

// The rows of A that key generation and verification expand at a time: a
// whole number of groups of four entries where l is not a multiple of 4.
constexpr int a_rows_per_pass(int l) { return l % 4 == 0 ? 1 : 4; }

// count polynomials of ExpandS: out[r] = RejBoundedPoly(rho' ||
// IntegerToBytes(first + r, 2)) over SHAKE256, eta = 2 or 4: coefficients in
// [-eta, eta]. rho': 64 bytes (secret). Which candidates are rejected depends
// on the secret stream; rejected values carry no information about the
// accepted ones (rejection decision only).
template <int ETA>
void expand_s(Poly *out, const uint8_t rhoprime[CRH_BYTES], int first, int count);

// expand_s(s, rhoprime, 0, count_s) and expand_a(a, rho, l, a_first,
// count_a) together, for key generation: each lane of the four-way
// permutation takes the next stream as soon as its polynomial is complete,
// so the short streams of ExpandS fill the lanes that a number of entries
// of A not divisible by four would leave idle, and the lanes that finish
// early in ExpandS's own groups. Worth it only where the four-way
// permutation is one vector permutation (a lane left idle at the end costs
// a permutation on the portable path).
template <int ETA>
void expand_s_and_a(Poly *s, const uint8_t rhoprime[CRH_BYTES], int count_s, NttPoly *a,
                    const uint8_t rho[SEED_BYTES], int l, int a_first, int count_a);

// ExpandMask(rho'', kappa) for the signing loop's candidates in turn (kappa
// = 0, L, 2L, ...): polynomial i of the sequence is BitUnpack(SHAKE256(rho''
// || IntegerToBytes(i mod 2^16, 2)), gamma1 - 1, gamma1), coefficients in
// [-gamma1 + 1, gamma1]; and the candidates' commitment hashes. The
// polynomials are squeezed in a pool of four-way permutations: each lane
// takes the polynomial next in line as soon as it is free, up to RING ahead
// of the candidate delivered last, and their bytes wait in a ring. Pooled
// (for the vector permutation, where a one-way permutation costs most of a
// four-way one), hash() takes lane 3 for its blocks, so the next
// candidates' masks are drawn while this candidate's commitment is hashed;
// lane 3 then serves only the hashes (a polynomial held aside there would
// leave the others waiting for it). Otherwise the four lanes draw masks and
// hash() is the one-way SHAKE256. rho'': 64 bytes (secret, kept by the
// caller for the pool's lifetime). Wipes what it holds.
template <int GAMMA1_BITS, int L>
class MaskPool {
public:
    MaskPool(const uint8_t rhopp[CRH_BYTES], bool pooled);
    MaskPool(const MaskPool &) = delete;
    MaskPool &operator=(const MaskPool &) = delete;
    ~MaskPool();

    // out[0 .. L) <- y of the next candidate.
    void next(Poly out[L]);
    // out[0 .. outlen) <- SHAKE256(msg), outlen <= 136 bytes.
    void hash(uint8_t *out, size_t outlen, const uint8_t *msg, size_t len);

private:
    static constexpr size_t BYTES = 32 * (GAMMA1_BITS + 1);  // a packed polynomial
    static constexpr int BLOCKS = 5;                          // blocks of 136 bytes it takes
    static constexpr int HASHING = -2;
    // The fewest permutations per signature in a simulation of this
    // schedule, 3 to 6 candidates, commitments of 7 (L = 4, 5) and 9 (L = 7)
    // blocks; more room only draws more polynomials that go unused.
    static constexpr int RING = L == 4 ? 6 : L == 5 ? 8 : 9;
    void fill_lanes();
    void step();

    keccak::State4 st_{};
    const uint8_t *rhopp_;
    bool pooled_;
    int job_[4] = {-1, -1, -1, -1};  // the polynomial a lane squeezes, -1 idle, HASHING
    int blocks_[4] = {0, 0, 0, 0};
    int started_ = 0, delivered_ = 0;
    int ring_job_[RING];  // the polynomial complete in ring_[i], -1 none
    uint8_t ring_[RING][BYTES];
    uint64_t parked_[25] = {};
    int parked_job_ = -1, parked_blocks_ = 0;
};

// SampleInBall(ctilde): TAU coefficients +-1, the others 0. ctilde (len
// bytes) is the public commitment hash; positions depend on it alone.
template <int TAU>
void sample_in_ball(Poly &c, const uint8_t *ctilde, size_t len);

}  // namespace kv::mldsa
