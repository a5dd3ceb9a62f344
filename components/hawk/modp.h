// Arithmetic modulo the two 31-bit NTT primes of HAWK key generation and
// verification (p1 = 2147473409, p2 = 2147389441; both = 1 mod 2048):
// their constants and twiddle tables, and the negacyclic number-theoretic
// transform over Z_p[x]/(x^n + 1), n = 2^logn <= 1024, through the shared
// 31-bit-prime arithmetic of common/mod31.h. Constant time.
//
// NTT order: the output slot k holds a(zeta^(2 rev(k) + 1)) for a primitive
// 2n-th root zeta (rev = bit reversal over logn bits), so slots k and
// n - 1 - k hold the values at a root and at its inverse: the adjoint
// a*(x) = a(1/x) of the HAWK document is the reversal of the slot array.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/mod31.h"
#include "common/mod31_tables.h"

namespace kv::hawk {

// A HAWK prime: its Montgomery constants and its tables (the shared tables of
// common/mod31_tables.h).
using ModP = mod31::PrimeTables;

inline const ModP &MODP1 = mod31::PRIME1;  // p1 = 2147473409
inline const ModP &MODP2 = mod31::PRIME2;  // p2 = 2147389441

// In-place forward / inverse NTT of 2^logn residues (logn <= 10). The inverse
// includes the division by n, so mp_intt(mp_ntt(a)) = a.
void mp_ntt(uint32_t *a, unsigned logn, const ModP &m);
void mp_intt(uint32_t *a, unsigned logn, const ModP &m);

// a[i] <- residue of the signed coefficient src[i], i < 2^logn.
void mp_load8(uint32_t *a, const int8_t *src, unsigned logn, uint32_t p);
void mp_load16(uint32_t *a, const int16_t *src, unsigned logn, uint32_t p);

}  // namespace kv::hawk
