// Compile-time twiddle tables for two fixed 31-bit NTT primes (p1 =
// 2147473409, p2 = 2147389441; both = 1 mod 2048), shared by HAWK (its two
// primes) and the NTRU solver (its top level): the Montgomery constants of
// common/mod31.h, the tables gm / igm for L = 10 (they serve every
// logn <= 10, see mod31.h), and 1/2^logn.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/mod31.h"

namespace kv::mod31 {

// A prime with its tables.
struct PrimeTables : Prime {
    uint32_t ninv[11];   // Montgomery form of 1/2^logn: mmul(x, ninv[logn]) = x / 2^logn
    uint32_t gm[1024];   // zeta^rev10(k), Montgomery form
    uint32_t igm[1024];  // zeta^-rev10(k), Montgomery form
};

extern const PrimeTables PRIME1;  // p1 = 2147473409
extern const PrimeTables PRIME2;  // p2 = 2147389441

}  // namespace kv::mod31
