// Arithmetic modulo primes p with 2^30 < p < 2^31 and p = 1 mod 2048, shared by
// the NTRU solver (its residue number system) and HAWK (its two NTT primes):
// Montgomery multiplication with R = 2^32, and the negacyclic number-theoretic
// transform over Z_p[x]/(x^n + 1) for n = 2^logn <= 1024. Everything is
// constant time (no branch or index on values).
//
// Dispatched operations: ntt(), intt(), mul_pointwise() and mul_scalar()
// choose the AVX2 twins where the processor has them and the portable twins
// otherwise (bit-identical; both declared in common/native/x86_64/kernels.h).
// They take the twiddle table as an argument, so callers keep tables where
// they like (HAWK: compile-time tables; NTRU solver: built in its scratch
// area for each of many primes).
//
// Twiddle table layout: gm[k] = zeta^rev(k) R and igm[k] = zeta^-rev(k) R
// (Montgomery form) for k < 2^L, where zeta is a primitive 2^(L+1)-th root of
// unity and rev reverses L bits. A table for L serves every logn <= L (only
// its first 2^logn entries are read), since zeta^rev_L(k) = zeta_n^rev_logn(k)
// with zeta_n = zeta^(2^(L-logn)).
// NTT order: output slot k holds a(zeta_n^(2 rev(k) + 1)).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/pow_mod.h"

namespace kv::mod31 {

// A prime and its Montgomery constants.
struct Prime {
    uint32_t p;
    uint32_t p0i;  // -1/p mod 2^32
    uint32_t r2;   // 2^64 mod p: mmul(x, r2) is x in Montgomery form
    uint32_t one;  // 2^32 mod p: 1 in Montgomery form
};

constexpr Prime make_prime(uint32_t p) {
    uint32_t y = 1;  // 1/p mod 2^32 by Newton iteration
    for (int i = 0; i < 5; i++) y *= 2u - p * y;
    const uint64_t R = (uint64_t{1} << 32) % p;
    return Prime{p, 0u - y, static_cast<uint32_t>(R * R % p), static_cast<uint32_t>(R)};
}

// A primitive 2048-th root of unity modulo p (plain value): g^((p-1)/2048)
// for the least quadratic non-residue g.
constexpr uint32_t root_2048(uint32_t p) {
    uint32_t g = 2;
    while (pow_mod(g, (p - 1) / 2, p) != p - 1) g++;
    return pow_mod(g, (p - 1) / 2048, p);
}

// a + b mod p, a - b mod p for a, b in [0, p).
inline uint32_t add(uint32_t a, uint32_t b, uint32_t p) {
    const uint32_t d = a + b - p;
    return d + (p & (0u - (d >> 31)));
}
inline uint32_t sub(uint32_t a, uint32_t b, uint32_t p) {
    const uint32_t d = a - b;
    return d + (p & (0u - (d >> 31)));
}
// a * b / 2^32 mod p, for a, b in [0, p).
inline uint32_t mmul(uint32_t a, uint32_t b, const Prime &m) {
    const uint64_t z = static_cast<uint64_t>(a) * b;
    const uint32_t w = static_cast<uint32_t>(z) * m.p0i;
    const uint32_t d = static_cast<uint32_t>((z + static_cast<uint64_t>(w) * m.p) >> 32) - m.p;
    return d + (m.p & (0u - (d >> 31)));
}
// Residue of a signed integer with |x| < p.
inline uint32_t from_signed(int32_t x, uint32_t p) {
    const uint32_t v = static_cast<uint32_t>(x);
    return v + (p & (0u - (v >> 31)));
}
// Representative in (-p/2, p/2) of a residue.
inline int32_t to_signed(uint32_t v, uint32_t p) {
    const uint32_t over = 0u - (((p >> 1) - v) >> 31);  // all-ones when v > p/2
    return static_cast<int32_t>(v - (p & over));
}

// t[rev(k)] <- root^k R for k < 2^L: with root = zeta (a primitive 2^(L+1)-th
// root of unity, plain value) this is gm, with root = 1/zeta it is igm.
void make_twiddles(uint32_t *t, unsigned L, uint32_t root, const Prime &m);

// In-place forward NTT of 2^logn residues; gm covers at least 2^logn entries.
void ntt(uint32_t *a, unsigned logn, const uint32_t *gm, const Prime &m);
// In-place inverse of ntt() up to the factor 2^logn: intt(ntt(a)) = 2^logn a.
void intt(uint32_t *a, unsigned logn, const uint32_t *igm, const Prime &m);
// a[i] <- mmul(a[i], b[i]) for i < count.
void mul_pointwise(uint32_t *a, const uint32_t *b, size_t count, const Prime &m);
// a[i] <- mmul(a[i], b) for i < count.
void mul_scalar(uint32_t *a, uint32_t b, size_t count, const Prime &m);

}  // namespace kv::mod31
