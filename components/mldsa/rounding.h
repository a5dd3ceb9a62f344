// Rounding for ML-DSA (FIPS 204 section 7.4): Power2Round (Algorithm 35),
// Decompose (36), HighBits (37), LowBits (38), MakeHint (39), UseHint (40).
// Everything except use_hint (verification only, public data) is branch-free.
#pragma once
#include <cstdint>

#include "common/ct.h"
#include "components/mldsa/params.h"

namespace kv::mldsa {

// Power2Round with d = 13, for r in [0, q): r = r1 * 2^13 + r0 with
// r0 in (-2^12, 2^12].
inline void power2round(int32_t r, int32_t &r1, int32_t &r0) {
    r1 = (r + (1 << (D - 1)) - 1) >> D;
    r0 = r - (r1 << D);
}

// Decompose for r in [0, q): r = r1 * 2 gamma2 + r0 mod q with r0 in
// (-gamma2, gamma2], except that r1 = (q-1)/(2 gamma2) is folded to 0 with
// r0 lowered by one (then r0 = r - q). The division by 2 gamma2 is a
// multiplication by ceil(2^48 / (2 gamma2)), exact for every r + gamma2 < 2^24.
template <int32_t GAMMA2>
inline void decompose(int32_t r, int32_t &r1, int32_t &r0) {
    constexpr int32_t DIV = 2 * GAMMA2;
    constexpr uint64_t MAGIC = ((uint64_t{1} << 48) + DIV - 1) / DIV;
    constexpr int32_t M = (Q - 1) / DIV;
    const int32_t hi = static_cast<int32_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(r + GAMMA2 - 1)) * MAGIC) >> 48);
    const int32_t wrap = static_cast<int32_t>(ct::mask_eq32(static_cast<uint32_t>(hi), static_cast<uint32_t>(M)));
    r0 = r - hi * DIV - (wrap & 1);
    r1 = hi & ~wrap;
}

template <int32_t GAMMA2>
inline int32_t highbits(int32_t r) {
    int32_t r1, r0;
    decompose<GAMMA2>(r, r1, r0);
    return r1;
}

// MakeHint(z, r) with both arguments in [0, q) given as r and r + z mod q:
// 1 when their HighBits differ, else 0.
template <int32_t GAMMA2>
inline int32_t make_hint(int32_t r, int32_t r_plus_z) {
    const uint32_t d = static_cast<uint32_t>(highbits<GAMMA2>(r) ^ highbits<GAMMA2>(r_plus_z));
    return static_cast<int32_t>(ct::mask_nonzero32(d) & 1u);
}

// UseHint(h, r) for r in [0, q): the HighBits of r, moved by one step in
// the direction of the LowBits when h = 1 (modulo (q-1)/(2 gamma2)).
template <int32_t GAMMA2>
inline int32_t use_hint(int32_t r, int32_t h) {
    constexpr int32_t M = (Q - 1) / (2 * GAMMA2);
    int32_t r1, r0;
    decompose<GAMMA2>(r, r1, r0);
    if (h == 0) return r1;
    if (r0 > 0) return r1 == M - 1 ? 0 : r1 + 1;
    return r1 == 0 ? M - 1 : r1 - 1;
}

}  // namespace kv::mldsa
