// Arithmetic in GF(2^255 - 19), the field of edwards25519 (RFC 8032 section
// 5.1), on five 51-bit limbs.
//
// An fe holds sum v[i] 2^(51 i), not necessarily reduced mod p. "Carried"
// results (of mul, sq, sub, carry and the constants) have limbs below
// 2^51 + 2^13. fe_add does not carry: the sum of two carried values (limbs
// below 2^53) may go into mul and sq, which accept limbs below 2^54, and
// into fe_sub, which accepts a subtrahend with limbs below 2^54 - 152.
// Nothing here branches on or indexes by a field value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/ct.h"
#include "components/ed25519/uint128.h"

namespace kv::ed25519 {

struct fe {
    uint64_t v[5];
};

inline constexpr uint64_t kMask51 = (uint64_t{1} << 51) - 1;

inline void fe_0(fe &h) { h = fe{{0, 0, 0, 0, 0}}; }
inline void fe_1(fe &h) { h = fe{{1, 0, 0, 0, 0}}; }

// h = f + g, not carried.
inline void fe_add(fe &h, const fe &f, const fe &g) {
    for (int i = 0; i < 5; i++) h.v[i] = f.v[i] + g.v[i];
}

// One pass of carries: limbs 1..4 below 2^51, limb 0 below 2^51 + 19 * 2^13
// for inputs below 2^64.
inline void fe_carry(fe &h) {
    uint64_t c;
    c = h.v[0] >> 51; h.v[0] &= kMask51; h.v[1] += c;
    c = h.v[1] >> 51; h.v[1] &= kMask51; h.v[2] += c;
    c = h.v[2] >> 51; h.v[2] &= kMask51; h.v[3] += c;
    c = h.v[3] >> 51; h.v[3] &= kMask51; h.v[4] += c;
    c = h.v[4] >> 51; h.v[4] &= kMask51; h.v[0] += 19 * c;
}

// h = f - g, carried. Adds 8p first so that no limb goes negative.
inline void fe_sub(fe &h, const fe &f, const fe &g) {
    constexpr uint64_t k8p0 = 8 * (kMask51 - 18), k8pi = 8 * kMask51;
    h.v[0] = f.v[0] + k8p0 - g.v[0];
    for (int i = 1; i < 5; i++) h.v[i] = f.v[i] + k8pi - g.v[i];
    fe_carry(h);
}

// h = -f, carried.
inline void fe_neg(fe &h, const fe &f) {
    fe z;
    fe_0(z);
    fe_sub(h, z, f);
}

// Reduces the five 128-bit column sums t[] to a carried fe.
inline void fe_reduce_wide(fe &h, u128 t0, u128 t1, u128 t2, u128 t3, u128 t4) {
    t1 += shr51(t0);
    t2 += shr51(t1);
    t3 += shr51(t2);
    t4 += shr51(t3);
    uint64_t r0 = (lo64(t0) & kMask51) + 19 * shr51(t4);
    uint64_t r1 = lo64(t1) & kMask51;
    r1 += r0 >> 51;
    r0 &= kMask51;
    h.v[0] = r0;
    h.v[1] = r1;
    h.v[2] = lo64(t2) & kMask51;
    h.v[3] = lo64(t3) & kMask51;
    h.v[4] = lo64(t4) & kMask51;
}

// h = f * g. Inputs with limbs below 2^54; output carried.
inline void fe_mul(fe &h, const fe &f, const fe &g) {
    const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const uint64_t g0 = g.v[0], g1 = g.v[1], g2 = g.v[2], g3 = g.v[3], g4 = g.v[4];
    // 2^255 = 19 (mod p): products landing at limb 5 and above wrap times 19.
    const uint64_t g1_19 = 19 * g1, g2_19 = 19 * g2, g3_19 = 19 * g3, g4_19 = 19 * g4;
    const u128 t0 = mul64(f0, g0) + mul64(f1, g4_19) + mul64(f2, g3_19) + mul64(f3, g2_19) + mul64(f4, g1_19);
    const u128 t1 = mul64(f0, g1) + mul64(f1, g0) + mul64(f2, g4_19) + mul64(f3, g3_19) + mul64(f4, g2_19);
    const u128 t2 = mul64(f0, g2) + mul64(f1, g1) + mul64(f2, g0) + mul64(f3, g4_19) + mul64(f4, g3_19);
    const u128 t3 = mul64(f0, g3) + mul64(f1, g2) + mul64(f2, g1) + mul64(f3, g0) + mul64(f4, g4_19);
    const u128 t4 = mul64(f0, g4) + mul64(f1, g3) + mul64(f2, g2) + mul64(f3, g1) + mul64(f4, g0);
    fe_reduce_wide(h, t0, t1, t2, t3, t4);
}

// h = f^2. Input limbs below 2^54; output carried.
inline void fe_sq(fe &h, const fe &f) {
    const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const uint64_t f0_2 = 2 * f0, f1_2 = 2 * f1;
    const uint64_t f3_19 = 19 * f3, f4_19 = 19 * f4;
    const u128 t0 = mul64(f0, f0) + mul64(f1_2, f4_19) + mul64(2 * f2, f3_19);
    const u128 t1 = mul64(f0_2, f1) + mul64(2 * f2, f4_19) + mul64(f3, f3_19);
    const u128 t2 = mul64(f0_2, f2) + mul64(f1, f1) + mul64(2 * f3, f4_19);
    const u128 t3 = mul64(f0_2, f3) + mul64(f1_2, f2) + mul64(f4, f4_19);
    const u128 t4 = mul64(f0_2, f4) + mul64(f1_2, f3) + mul64(f2, f2);
    fe_reduce_wide(h, t0, t1, t2, t3, t4);
}

// h = f^(2^n), n >= 1.
inline void fe_sqn(fe &h, const fe &f, int n) {
    fe_sq(h, f);
    while (--n > 0) fe_sq(h, h);
}

// h = 2 * f^2, carried.
inline void fe_sq2(fe &h, const fe &f) {
    fe_sq(h, f);
    for (int i = 0; i < 5; i++) h.v[i] <<= 1;
    fe_carry(h);
}

// Loads 32 little-endian bytes; bit 255 is ignored and the value is NOT
// reduced mod p (values p .. 2^255 - 1 are accepted as they stand).
inline void fe_frombytes(fe &h, const uint8_t s[32]) {
    uint64_t w[4];
    for (int i = 0; i < 4; i++) {
        uint64_t x = 0;
        for (int j = 7; j >= 0; j--) x = (x << 8) | s[8 * i + j];
        w[i] = x;
    }
    h.v[0] = w[0] & kMask51;
    h.v[1] = ((w[0] >> 51) | (w[1] << 13)) & kMask51;
    h.v[2] = ((w[1] >> 38) | (w[2] << 26)) & kMask51;
    h.v[3] = ((w[2] >> 25) | (w[3] << 39)) & kMask51;
    h.v[4] = (w[3] >> 12) & kMask51;
}

// Writes the canonical (fully reduced) 32-byte little-endian encoding of h.
// Accepts any limbs below 2^63.
inline void fe_tobytes(uint8_t s[32], const fe &f) {
    fe h = f;
    fe_carry(h);  // now h < 2^255 + 2^18 < 2p
    // q = 1 exactly when h >= p, i.e. when h + 19 reaches 2^255.
    uint64_t q = (h.v[0] + 19) >> 51;
    q = (h.v[1] + q) >> 51;
    q = (h.v[2] + q) >> 51;
    q = (h.v[3] + q) >> 51;
    q = (h.v[4] + q) >> 51;
    // h - q p = h + 19 q - q 2^255: add 19 q, carry, drop bit 255.
    h.v[0] += 19 * q;
    uint64_t c;
    c = h.v[0] >> 51; h.v[0] &= kMask51; h.v[1] += c;
    c = h.v[1] >> 51; h.v[1] &= kMask51; h.v[2] += c;
    c = h.v[2] >> 51; h.v[2] &= kMask51; h.v[3] += c;
    c = h.v[3] >> 51; h.v[3] &= kMask51; h.v[4] += c;
    h.v[4] &= kMask51;
    const uint64_t w0 = h.v[0] | (h.v[1] << 51);
    const uint64_t w1 = (h.v[1] >> 13) | (h.v[2] << 38);
    const uint64_t w2 = (h.v[2] >> 26) | (h.v[3] << 25);
    const uint64_t w3 = (h.v[3] >> 39) | (h.v[4] << 12);
    const uint64_t w[4] = {w0, w1, w2, w3};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 8; j++) s[8 * i + j] = static_cast<uint8_t>(w[i] >> (8 * j));
}

// 1 when the canonical value of f is odd (the "negative" x of RFC 8032), else 0.
inline int fe_isnegative(const fe &f) {
    uint8_t s[32];
    fe_tobytes(s, f);
    return s[0] & 1;
}

// 1 when f = 0 mod p, else 0 (constant time).
inline int fe_iszero(const fe &f) {
    uint8_t s[32];
    fe_tobytes(s, f);
    uint32_t d = 0;
    for (int i = 0; i < 32; i++) d |= s[i];
    return static_cast<int>(1 & ct::mask_zero32(d));
}

// f <- g where mask is all-ones, unchanged where it is zero.
inline void fe_cmov(fe &f, const fe &g, uint64_t mask) {
    for (int i = 0; i < 5; i++) f.v[i] ^= mask & (f.v[i] ^ g.v[i]);
}

// h = f^(p - 2) = 1/f (0 for f = 0), and h = f^((p - 5) / 8), by addition
// chains (fe_pow.cpp).
void fe_invert(fe &h, const fe &f);
void fe_pow22523(fe &h, const fe &f);

}  // namespace kv::ed25519
