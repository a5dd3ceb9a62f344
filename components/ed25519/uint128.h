// 64 x 64 -> 128-bit products and 128-bit sums for the field and scalar
// arithmetic. gcc and clang have unsigned __int128; elsewhere (or with
// KV_NO_INT128, which the tests use to exercise it) a two-word struct
// with the few operations the arithmetic uses stands in: slower, same results.
#pragma once
#include <cstdint>

#include "common/config.h"

namespace kv::ed25519 {

#if KV_HAVE_INT128
using u128 = unsigned __int128;
inline u128 mul64(uint64_t a, uint64_t b) { return static_cast<u128>(a) * b; }
inline uint64_t lo64(u128 x) { return static_cast<uint64_t>(x); }
inline uint64_t hi64(u128 x) { return static_cast<uint64_t>(x >> 64); }
// x >> 51, where the result is known to fit in 64 bits.
inline uint64_t shr51(u128 x) { return static_cast<uint64_t>(x >> 51); }
#else
struct u128 {
    uint64_t lo, hi;
    u128 &operator+=(const u128 &o) {
        lo += o.lo;
        hi += o.hi + (lo < o.lo);
        return *this;
    }
    u128 &operator+=(uint64_t o) {
        lo += o;
        hi += (lo < o);
        return *this;
    }
    friend u128 operator+(u128 a, const u128 &b) { return a += b; }
};
inline u128 mul64(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return u128{(mid << 32) | (p00 & 0xffffffffu), p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32)};
}
inline uint64_t lo64(const u128 &x) { return x.lo; }
inline uint64_t hi64(const u128 &x) { return x.hi; }
inline uint64_t shr51(const u128 &x) { return (x.lo >> 51) | (x.hi << 13); }
#endif

}  // namespace kv::ed25519
