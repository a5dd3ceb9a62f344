// The body of Keccak-f[1600] (FIPS 202 section 3.3, the five step mappings
// theta, rho, pi, chi, iota over 24 rounds) on 25 lanes held in scalar
// variables. Included by the portable permutation and by its twin compiled
// for BMI1/BMI2 (andn, rorx), so the one definition serves both; each
// includer gets its own internal copy (internal linkage, always inlined).
#pragma once
#include <cstdint>

#include "components/keccak/round_constants.h"

#if defined(__GNUC__) || defined(__clang__)
#define KV_KECCAK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KV_KECCAK_ALWAYS_INLINE __forceinline
#endif

namespace kv::keccak {
namespace {

KV_KECCAK_ALWAYS_INLINE uint64_t rol(uint64_t x, unsigned n) { return n == 0 ? x : (x << n) | (x >> (64 - n)); }

KV_KECCAK_ALWAYS_INLINE void f1600_body(uint64_t st[25]) {
    uint64_t a00 = st[0], a01 = st[1], a02 = st[2], a03 = st[3], a04 = st[4];
    uint64_t a05 = st[5], a06 = st[6], a07 = st[7], a08 = st[8], a09 = st[9];
    uint64_t a10 = st[10], a11 = st[11], a12 = st[12], a13 = st[13], a14 = st[14];
    uint64_t a15 = st[15], a16 = st[16], a17 = st[17], a18 = st[18], a19 = st[19];
    uint64_t a20 = st[20], a21 = st[21], a22 = st[22], a23 = st[23], a24 = st[24];
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 24
#endif
    for (int r = 0; r < 24; r++) {
        // theta
        uint64_t c0 = a00 ^ a05 ^ a10 ^ a15 ^ a20;
        uint64_t c1 = a01 ^ a06 ^ a11 ^ a16 ^ a21;
        uint64_t c2 = a02 ^ a07 ^ a12 ^ a17 ^ a22;
        uint64_t c3 = a03 ^ a08 ^ a13 ^ a18 ^ a23;
        uint64_t c4 = a04 ^ a09 ^ a14 ^ a19 ^ a24;
        uint64_t d0 = c4 ^ rol(c1, 1), d1 = c0 ^ rol(c2, 1), d2 = c1 ^ rol(c3, 1);
        uint64_t d3 = c2 ^ rol(c4, 1), d4 = c3 ^ rol(c0, 1);
        // rho and pi: B[y, 2x+3y] = rol(A[x, y], r[x, y])
        uint64_t b00 = a00 ^ d0;
        uint64_t b10 = rol(a01 ^ d1, 1);
        uint64_t b20 = rol(a02 ^ d2, 62);
        uint64_t b05 = rol(a03 ^ d3, 28);
        uint64_t b15 = rol(a04 ^ d4, 27);
        uint64_t b16 = rol(a05 ^ d0, 36);
        uint64_t b01 = rol(a06 ^ d1, 44);
        uint64_t b11 = rol(a07 ^ d2, 6);
        uint64_t b21 = rol(a08 ^ d3, 55);
        uint64_t b06 = rol(a09 ^ d4, 20);
        uint64_t b07 = rol(a10 ^ d0, 3);
        uint64_t b17 = rol(a11 ^ d1, 10);
        uint64_t b02 = rol(a12 ^ d2, 43);
        uint64_t b12 = rol(a13 ^ d3, 25);
        uint64_t b22 = rol(a14 ^ d4, 39);
        uint64_t b23 = rol(a15 ^ d0, 41);
        uint64_t b08 = rol(a16 ^ d1, 45);
        uint64_t b18 = rol(a17 ^ d2, 15);
        uint64_t b03 = rol(a18 ^ d3, 21);
        uint64_t b13 = rol(a19 ^ d4, 8);
        uint64_t b14 = rol(a20 ^ d0, 18);
        uint64_t b24 = rol(a21 ^ d1, 2);
        uint64_t b09 = rol(a22 ^ d2, 61);
        uint64_t b19 = rol(a23 ^ d3, 56);
        uint64_t b04 = rol(a24 ^ d4, 14);
        // chi and iota
        a00 = b00 ^ (~b01 & b02) ^ kRoundConstants[r];
        a01 = b01 ^ (~b02 & b03);
        a02 = b02 ^ (~b03 & b04);
        a03 = b03 ^ (~b04 & b00);
        a04 = b04 ^ (~b00 & b01);
        a05 = b05 ^ (~b06 & b07);
        a06 = b06 ^ (~b07 & b08);
        a07 = b07 ^ (~b08 & b09);
        a08 = b08 ^ (~b09 & b05);
        a09 = b09 ^ (~b05 & b06);
        a10 = b10 ^ (~b11 & b12);
        a11 = b11 ^ (~b12 & b13);
        a12 = b12 ^ (~b13 & b14);
        a13 = b13 ^ (~b14 & b10);
        a14 = b14 ^ (~b10 & b11);
        a15 = b15 ^ (~b16 & b17);
        a16 = b16 ^ (~b17 & b18);
        a17 = b17 ^ (~b18 & b19);
        a18 = b18 ^ (~b19 & b15);
        a19 = b19 ^ (~b15 & b16);
        a20 = b20 ^ (~b21 & b22);
        a21 = b21 ^ (~b22 & b23);
        a22 = b22 ^ (~b23 & b24);
        a23 = b23 ^ (~b24 & b20);
        a24 = b24 ^ (~b20 & b21);
    }
    st[0] = a00; st[1] = a01; st[2] = a02; st[3] = a03; st[4] = a04;
    st[5] = a05; st[6] = a06; st[7] = a07; st[8] = a08; st[9] = a09;
    st[10] = a10; st[11] = a11; st[12] = a12; st[13] = a13; st[14] = a14;
    st[15] = a15; st[16] = a16; st[17] = a17; st[18] = a18; st[19] = a19;
    st[20] = a20; st[21] = a21; st[22] = a22; st[23] = a23; st[24] = a24;
}

}  // namespace
}  // namespace kv::keccak
