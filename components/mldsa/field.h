// Arithmetic modulo q = 8380417 for ML-DSA (FIPS 204 section 2.3 and
// Appendix A, Montgomery multiplication). Branch-free: every function takes
// the same time whatever its argument.
#pragma once
#include <cstdint>

#include "components/mldsa/params.h"

namespace kv::mldsa {

namespace detail {
// q^-1 mod 2^32 by Newton iteration (each step doubles the correct low bits).
consteval uint32_t inverse_mod_2_32(uint32_t a) {
    uint32_t x = a;  // correct to 3 bits for odd a
    for (int i = 0; i < 5; i++) x *= 2u - a * x;
    return x;
}
}  // namespace detail

inline constexpr uint32_t QINV = detail::inverse_mod_2_32(static_cast<uint32_t>(Q));
static_assert(static_cast<uint32_t>(Q) * QINV == 1u);
// 2^32 mod q: the Montgomery factor R.
inline constexpr int32_t MONT = static_cast<int32_t>((uint64_t{1} << 32) % static_cast<uint64_t>(Q));

// For |a| < 2^31 q: returns r = a * 2^-32 mod q with |r| < q.
inline int32_t montgomery_reduce(int64_t a) {
    const int32_t t = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a)) * QINV);
    return static_cast<int32_t>((a - static_cast<int64_t>(t) * Q) >> 32);
}

// For a <= 2^31 - 2^22 - 1: returns r = a mod q with -6283009 <= r <= 6283007.
inline int32_t reduce32(int32_t a) {
    const int32_t t = (a + (1 << 22)) >> 23;
    return a - t * Q;
}

// Adds q when a is negative (a < 2^31 - q).
inline int32_t caddq(int32_t a) { return a + ((a >> 31) & Q); }

// The standard representative in [0, q) of any a <= 2^31 - 2^22 - 1.
inline int32_t freeze(int32_t a) { return caddq(reduce32(a)); }

// For a in [0, q): the centred representative in [-(q-1)/2, (q-1)/2].
inline int32_t center(int32_t a) { return a - (((Q - 1) / 2 - a) >> 31 & Q); }

// |a| for the centred value a, branch-free.
inline int32_t abs32(int32_t a) {
    const int32_t s = a >> 31;
    return (a ^ s) - s;
}

}  // namespace kv::mldsa
