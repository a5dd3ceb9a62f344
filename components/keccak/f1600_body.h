// The body of Keccak-f[1600] (FIPS 202 section 3.3, the five step mappings
// theta, rho, pi, chi, iota over 24 rounds), written for 64-bit scalar
// registers. Included by the portable permutation and by its twin compiled
// for BMI1/BMI2 (andn, rorx), so the one definition serves both; each
// includer gets its own internal copy (internal linkage, always inlined).
//
// Shape: the rounds go in pairs between the caller's state and a second
// state on the stack (ping-pong). A round reads theta's column parities from
// memory, then computes its output one chi row at a time: the five lanes that
// land in that row are loaded, theta's D added, rotated (rho) and combined
// (chi), and the five results stored, so only the five D words and one row
// live in registers (no spills on x86-64).
//
// Lane complementing: in the portable build (no andn) the state is kept with
// the lanes of kComplemented inverted between rounds. With that pattern chi
// needs one NOT per row instead of five, every other lane being a single AND
// or OR with no NOT; the inversion is applied on entry and undone on exit.
// Plain and complemented states agree lane for lane after the inversion.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/keccak/keccak.h"
#include "components/keccak/round_constants.h"

#if KV_GNU_C
#define KV_KECCAK_RESTRICT __restrict__
#else
#define KV_KECCAK_RESTRICT __restrict
#endif

namespace kv::keccak {
namespace {

KV_ALWAYS_INLINE uint64_t rol(uint64_t x, unsigned n) { return n == 0 ? x : (x << n) | (x >> (64 - n)); }

// The column parities C[x] of theta.
struct Parities {
    uint64_t c0, c1, c2, c3, c4;
};

KV_ALWAYS_INLINE Parities column_parities(const uint64_t a[25]) {
    return {a[0] ^ a[5] ^ a[10] ^ a[15] ^ a[20], a[1] ^ a[6] ^ a[11] ^ a[16] ^ a[21],
            a[2] ^ a[7] ^ a[12] ^ a[17] ^ a[22], a[3] ^ a[8] ^ a[13] ^ a[18] ^ a[23],
            a[4] ^ a[9] ^ a[14] ^ a[19] ^ a[24]};
}

// The lanes stored inverted by the lane-complementing form (x + 5y): with
// them, the inverted status of every lane is the same after each round.
inline constexpr unsigned kComplemented[6] = {1, 2, 8, 12, 17, 20};

KV_ALWAYS_INLINE void complement_lanes(uint64_t a[25]) {
    for (unsigned i : kComplemented) a[i] = ~a[i];
}

// chi on output row ROW: e[x] = b[x] ^ (~b[x+1] & b[x+2]). In the
// lane-complementing form (LC) the b words arrive with the inversion pattern
// that theta, rho and pi carry from kComplemented, and the results must leave
// with the pattern of kComplemented again. Each lane then has the formula for
// its inputs' pattern: with b1 inverted, ~B1 & B2 is b1 & b2; with b2
// inverted, it is ~(b1 | b2), whose NOT folds into an inverted output; the
// one lane per row that fits neither takes a NOT. The twin tests check every
// lane against the plain form.
template <bool LC, int ROW>
KV_ALWAYS_INLINE void chi_row(uint64_t *KV_KECCAK_RESTRICT e, uint64_t b0, uint64_t b1, uint64_t b2,
                                     uint64_t b3, uint64_t b4) {
    if constexpr (!LC) {
        e[0] = b0 ^ (~b1 & b2);
        e[1] = b1 ^ (~b2 & b3);
        e[2] = b2 ^ (~b3 & b4);
        e[3] = b3 ^ (~b4 & b0);
        e[4] = b4 ^ (~b0 & b1);
    } else if constexpr (ROW == 0) {
        const uint64_t nb2 = ~b2;
        e[0] = b0 ^ (b1 | b2);
        e[1] = b1 ^ (nb2 | b3);
        e[2] = b2 ^ (b3 & b4);
        e[3] = b3 ^ (b4 | b0);
        e[4] = b4 ^ (b0 & b1);
    } else if constexpr (ROW == 1) {
        const uint64_t nb4 = ~b4;
        e[0] = b0 ^ (b1 | b2);
        e[1] = b1 ^ (b2 & b3);
        e[2] = b2 ^ (b3 | nb4);
        e[3] = b3 ^ (b4 | b0);
        e[4] = b4 ^ (b0 & b1);
    } else if constexpr (ROW == 2) {
        const uint64_t nb3 = ~b3;
        e[0] = b0 ^ (b1 | b2);
        e[1] = b1 ^ (b2 & b3);
        e[2] = b2 ^ (nb3 & b4);
        e[3] = nb3 ^ (b4 | b0);
        e[4] = b4 ^ (b0 & b1);
    } else if constexpr (ROW == 3) {
        const uint64_t nb3 = ~b3;
        e[0] = b0 ^ (b1 & b2);
        e[1] = b1 ^ (b2 | b3);
        e[2] = b2 ^ (nb3 | b4);
        e[3] = nb3 ^ (b4 & b0);
        e[4] = b4 ^ (b0 | b1);
    } else {
        const uint64_t nb1 = ~b1;
        e[0] = b0 ^ (nb1 & b2);
        e[1] = nb1 ^ (b2 | b3);
        e[2] = b2 ^ (b3 & b4);
        e[3] = b3 ^ (b4 | b0);
        e[4] = b4 ^ (b0 & b1);
    }
}

// One round from a to e (LC: both in the lane-complementing form). theta's
// column parities are read from a, so only D and one row live in registers.
// Output row y takes B[y, 2x+3y] = rol(A[x, y] ^ D[x], r[x, y]) (theta, rho,
// pi) for x = 0..4, then chi; iota on lane 0.
template <bool LC>
KV_ALWAYS_INLINE void round(const uint64_t *KV_KECCAK_RESTRICT a, uint64_t *KV_KECCAK_RESTRICT e,
                                   uint64_t rc) {
    const Parities c = column_parities(a);
    const uint64_t d0 = c.c4 ^ rol(c.c1, 1), d1 = c.c0 ^ rol(c.c2, 1), d2 = c.c1 ^ rol(c.c3, 1);
    const uint64_t d3 = c.c2 ^ rol(c.c4, 1), d4 = c.c3 ^ rol(c.c0, 1);
    chi_row<LC, 0>(e, a[0] ^ d0, rol(a[6] ^ d1, 44), rol(a[12] ^ d2, 43), rol(a[18] ^ d3, 21), rol(a[24] ^ d4, 14));
    e[0] ^= rc;
    chi_row<LC, 1>(e + 5, rol(a[3] ^ d3, 28), rol(a[9] ^ d4, 20), rol(a[10] ^ d0, 3), rol(a[16] ^ d1, 45),
                   rol(a[22] ^ d2, 61));
    chi_row<LC, 2>(e + 10, rol(a[1] ^ d1, 1), rol(a[7] ^ d2, 6), rol(a[13] ^ d3, 25), rol(a[19] ^ d4, 8),
                   rol(a[20] ^ d0, 18));
    chi_row<LC, 3>(e + 15, rol(a[4] ^ d4, 27), rol(a[5] ^ d0, 36), rol(a[11] ^ d1, 10), rol(a[17] ^ d2, 15),
                   rol(a[23] ^ d3, 56));
    chi_row<LC, 4>(e + 20, rol(a[2] ^ d2, 62), rol(a[8] ^ d3, 55), rol(a[14] ^ d4, 39), rol(a[15] ^ d0, 41),
                   rol(a[21] ^ d1, 2));
}

// The 24 rounds on st, with tmp (25 lanes) as the other half of each pair.
// LC: st is in the lane-complementing form on entry and stays so on exit.
template <bool LC>
KV_ALWAYS_INLINE void f1600_rounds(uint64_t *KV_KECCAK_RESTRICT st, uint64_t *KV_KECCAK_RESTRICT tmp) {
    for (int r = 0; r < 24; r += 2) {
        round<LC>(st, tmp, kRoundConstants[r]);
        round<LC>(tmp, st, kRoundConstants[r + 1]);
    }
}

// The permutation on st, a state in the plain form (LC: computed through the
// complemented form).
template <bool LC>
KV_ALWAYS_INLINE void f1600_body(uint64_t st[25]) {
    uint64_t tmp[25];
    if constexpr (LC) complement_lanes(st);
    f1600_rounds<LC>(st, tmp);
    if constexpr (LC) complement_lanes(st);
    // tmp holds the state of round 22.
    secure_zero(tmp, sizeof tmp);
}

// The little-endian 64-bit word at p (any alignment).
KV_ALWAYS_INLINE uint64_t load_lane(const uint8_t *p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        uint64_t v = 0;
        for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
        return v;
    }
}

// Writes v at p as a little-endian 64-bit word (any alignment).
KV_ALWAYS_INLINE void store_lane(uint8_t *p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Absorbs the whole blocks of in (LANES lanes each) into a sponge that sits
// at a block boundary: XOR a block into the state straight from the input,
// permute, next block; the state stays in one form throughout. Returns the
// number of bytes taken (a multiple of 8 * LANES, at most len).
template <bool LC, unsigned LANES>
KV_ALWAYS_INLINE size_t absorb_body(uint64_t st[25], const uint8_t *in, size_t len) {
    constexpr size_t BLOCK = 8 * LANES;
    if (len < BLOCK) return 0;
    uint64_t tmp[25];
    if constexpr (LC) complement_lanes(st);
    size_t done = 0;
    for (; len - done >= BLOCK; done += BLOCK) {
        for (unsigned i = 0; i < LANES; i++) st[i] ^= load_lane(in + done + 8 * i);
        f1600_rounds<LC>(st, tmp);
    }
    if constexpr (LC) complement_lanes(st);
    secure_zero(tmp, sizeof tmp);
    return done;
}

// absorb_body for the rates of SHAKE128, SHAKE256 / SHA3-256 and SHA3-512
// (rate in bytes); any other rate takes nothing (the byte-wise sponge does it).
template <bool LC>
KV_ALWAYS_INLINE size_t absorb_blocks_body(uint64_t st[25], const uint8_t *in, size_t len, unsigned rate) {
    switch (rate) {
    case SHAKE128_RATE: return absorb_body<LC, SHAKE128_RATE / 8>(st, in, len);
    case SHAKE256_RATE: return absorb_body<LC, SHAKE256_RATE / 8>(st, in, len);
    case SHA3_512_RATE: return absorb_body<LC, SHA3_512_RATE / 8>(st, in, len);
    default: return 0;
    }
}

}  // namespace
}  // namespace kv::keccak
