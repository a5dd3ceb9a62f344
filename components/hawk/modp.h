// Arithmetic modulo the two 31-bit NTT primes of HAWK key generation and
// verification (p1 = 2147473409, p2 = 2147389441; both = 1 mod 2048):
// Montgomery multiplication (R = 2^32) and the negacyclic number-theoretic
// transform over Z_p[x]/(x^n + 1), n = 2^logn <= 1024. Constant time.
//
// NTT order: the output slot k holds a(zeta^(2 rev(k) + 1)) for a primitive
// 2n-th root zeta (rev = bit reversal over logn bits), so slots k and
// n - 1 - k hold the values at a root and at its inverse: the adjoint
// a*(x) = a(1/x) of the HAWK document is the reversal of the slot array.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

struct ModP {
    uint32_t p;
    uint32_t p0i;        // -1/p mod 2^32
    uint32_t r2;         // 2^64 mod p (Montgomery form of R)
    uint32_t one;        // 2^32 mod p (Montgomery form of 1)
    uint32_t ninv[11];   // Montgomery form of 1/2^logn: mmul(x, ninv[logn]) = x / 2^logn
    uint32_t gm[1024];   // zeta^rev10(k), Montgomery form
    uint32_t igm[1024];  // zeta^-rev10(k), Montgomery form
};

extern const ModP MODP1;  // p1 = 2147473409
extern const ModP MODP2;  // p2 = 2147389441

inline uint32_t mp_add(uint32_t a, uint32_t b, uint32_t p) {
    uint32_t d = a + b - p;
    return d + (p & (0u - (d >> 31)));
}
inline uint32_t mp_sub(uint32_t a, uint32_t b, uint32_t p) {
    uint32_t d = a - b;
    return d + (p & (0u - (d >> 31)));
}
// a * b / 2^32 mod p, for a, b in [0, p).
inline uint32_t mp_mmul(uint32_t a, uint32_t b, const ModP &m) {
    uint64_t z = static_cast<uint64_t>(a) * b;
    uint32_t w = static_cast<uint32_t>(z) * m.p0i;
    uint32_t d = static_cast<uint32_t>((z + static_cast<uint64_t>(w) * m.p) >> 32) - m.p;
    return d + (m.p & (0u - (d >> 31)));
}
// Residue of a signed integer with |x| < p.
inline uint32_t mp_set(int32_t x, uint32_t p) {
    uint32_t v = static_cast<uint32_t>(x);
    return v + (p & (0u - (v >> 31)));
}
// Representative in (-p/2, p/2) of a residue.
inline int32_t mp_norm(uint32_t v, uint32_t p) {
    uint32_t over = 0u - (((p >> 1) - v) >> 31);  // all-ones when v > p/2
    return static_cast<int32_t>(v - (p & over));
}

// In-place forward / inverse NTT of 2^logn residues (logn <= 10). The inverse
// includes the division by n, so mp_intt(mp_ntt(a)) = a.
void mp_ntt(uint32_t *a, unsigned logn, const ModP &m);
void mp_intt(uint32_t *a, unsigned logn, const ModP &m);

// a[i] <- residue of the signed coefficient src[i], i < 2^logn.
void mp_load8(uint32_t *a, const int8_t *src, unsigned logn, uint32_t p);
void mp_load16(uint32_t *a, const int16_t *src, unsigned logn, uint32_t p);

}  // namespace kv::hawk
