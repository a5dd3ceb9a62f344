// Products of polynomials modulo x^m+1 in a residue number system (Falcon
// specification v1.2, section 4.4.3 "RNS and NTT"): negacyclic NTTs modulo
// primes p = 1 mod 2048 below 2^31 (the shared arithmetic of common/mod31.h),
// and the Chinese remainder theorem back to signed integers.
#include "common/mod31.h"
#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

using mod31::pow_mod;
using Prime = mod31::Prime;

constexpr bool is_prime(uint32_t n) {
    // Deterministic Miller-Rabin for 32-bit n (bases 2, 7, 61).
    if (n < 2) return false;
    uint32_t d = n - 1;
    unsigned r = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        r++;
    }
    const uint32_t bases[3] = {2u, 7u, 61u};
    for (uint32_t a : bases) {
        if (a % n == 0) continue;
        uint64_t x = pow_mod(a, d, n);
        if (x == 1 || x == n - 1) continue;
        bool comp = true;
        for (unsigned i = 1; i < r && comp; i++) {
            x = x * x % n;
            if (x == n - 1) comp = false;
        }
        if (comp) return false;
    }
    return true;
}

// The kMaxPrimes largest primes below 2^31 that are 1 mod 2048, with a
// primitive 2048-th root of unity of each.
struct PrimeTable {
    Prime p[kMaxPrimes];
    uint32_t psi[kMaxPrimes];
};
constexpr PrimeTable make_table() {
    PrimeTable t{};
    uint32_t c = 0x80000001u - 2048u;
    for (size_t k = 0; k < kMaxPrimes; c -= 2048) {
        if (is_prime(c)) {
            t.p[k] = mod31::make_prime(c);
            t.psi[k++] = mod31::root_2048(c);
        }
    }
    return t;
}
constexpr PrimeTable kPrimes = make_table();
static_assert(kPrimes.p[0].p == 2147473409u);
static_assert(pow_mod(kPrimes.psi[0], 1024, kPrimes.p[0].p) == kPrimes.p[0].p - 1);
static_assert(pow_mod(kPrimes.psi[kMaxPrimes - 1], 1024, kPrimes.p[kMaxPrimes - 1].p) ==
              kPrimes.p[kMaxPrimes - 1].p - 1);

using mod31::mmul;

// Residue modulo P.p of the signed big integer x[0..w).
inline uint32_t to_residue(const Limb *x, size_t w, uint32_t t31, uint32_t wrap, const Prime &P) {
    uint32_t r = 0;
    for (size_t j = w; j-- > 0;) r = mod31::add(mmul(r, t31, P), mod31::sub(x[j], P.p, P.p), P.p);
    // Two's complement: subtract 2^(31w) for negative values.
    return mod31::sub(r, wrap & big_sign(x, w), P.p);
}

}  // namespace

size_t rns_primes(unsigned bits) { return bits / 30 + 1; }

bool mul_rns(BigPoly &out, const BigPoly &a, const BigPoly &b, Arena &arena) {
    size_t m = a.n;
    unsigned logm = log2_exact(m);
    unsigned pb = product_bits(a.bits, b.bits, m);
    size_t np = rns_primes(pb);
    if (np > kMaxPrimes) return false;
    size_t wa = limbs_for_bits(a.bits), wb = limbs_for_bits(b.bits);
    if (wa > a.w) wa = a.w;
    if (wb > b.w) wb = b.w;
    size_t wx = limbs_for_bits(pb) + 1;
    size_t mark = arena.mark();
    uint32_t *A = arena.take<uint32_t>(m), *B = arena.take<uint32_t>(m);
    uint32_t *gm = arena.take<uint32_t>(m), *igm = arena.take<uint32_t>(m);
    uint32_t *res = arena.take<uint32_t>(np * m);
    Limb *x = arena.take<Limb>(wx);
    if (A == nullptr || B == nullptr || gm == nullptr || igm == nullptr || res == nullptr || x == nullptr)
        return false;
    // The coefficients of a*b lie in [-2^(pb-1), 2^(pb-1)]; adding 2^(pb-1)
    // makes them non-negative and below the product of the primes.
    for (size_t k = 0; k < np; k++) {
        const Prime &P = kPrimes.p[k];
        uint32_t t31 = mmul(static_cast<uint32_t>((uint64_t{1} << 31) % P.p), P.r2, P);
        uint32_t wrapa = static_cast<uint32_t>(pow_mod(2, 31 * wa, P.p));
        uint32_t wrapb = static_cast<uint32_t>(pow_mod(2, 31 * wb, P.p));
        mod31::make_twiddles(gm, igm, logm, pow_mod(kPrimes.psi[k], 1024 / m, P.p), P);
        for (size_t i = 0; i < m; i++) {
            A[i] = to_residue(a.coef(i), wa, t31, wrapa, P);
            B[i] = to_residue(b.coef(i), wb, t31, wrapb, P);
        }
        mod31::ntt(A, logm, gm, P);
        mod31::ntt(B, logm, gm, P);
        mod31::mul_pointwise(A, B, m, P);
        mod31::intt(A, logm, igm, P);
        // A holds m c R^-1; multiplying by R^2/m in Montgomery form gives c.
        uint32_t minv = P.p - (P.p - 1) / static_cast<uint32_t>(m);
        uint32_t K = static_cast<uint32_t>(static_cast<uint64_t>(P.r2) * minv % P.p);
        uint32_t off = static_cast<uint32_t>(pow_mod(2, pb - 1, P.p));
        for (size_t i = 0; i < m; i++) res[k * m + i] = mod31::add(mmul(A[i], K, P), off, P.p);
    }
    // Garner: x = d0 + d1 p0 + d2 p0 p1 + ..., d_k = (r_k - (d0 + ... )) / (p0..p_{k-1}) mod p_k.
    // gm[k] = 1/(p0...p_{k-1}) mod p_k (Montgomery form), igm[k*np + j] = p_j mod p_k (Montgomery form).
    uint32_t *pinv = gm, *pm = arena.take<uint32_t>(np * np);
    if (pm == nullptr) return false;
    for (size_t k = 0; k < np; k++) {
        const Prime &P = kPrimes.p[k];
        uint64_t prod = 1;
        for (size_t j = 0; j < k; j++) {
            prod = prod * (kPrimes.p[j].p % P.p) % P.p;
            pm[k * np + j] = mmul(kPrimes.p[j].p % P.p, P.r2, P);
        }
        pinv[k] = mmul(static_cast<uint32_t>(pow_mod(prod, P.p - 2, P.p)), P.r2, P);
    }
    for (size_t i = 0; i < m; i++) {
        uint32_t *d = B;  // digits d_0..d_{np-1} (np <= m)
        for (size_t k = 0; k < np; k++) {
            const Prime &P = kPrimes.p[k];
            uint32_t v = 0;
            for (size_t j = k; j-- > 0;) v = mod31::add(mmul(v, pm[k * np + j], P), mod31::sub(d[j], P.p, P.p), P.p);
            d[k] = mmul(mod31::sub(res[k * m + i], v, P.p), pinv[k], P);
        }
        // x = d_{np-1}; x = x p_k + d_k for k = np-2 .. 0.
        for (size_t j = 0; j < wx; j++) x[j] = 0;
        x[0] = d[np - 1];
        for (size_t k = np - 1; k-- > 0;) {
            uint64_t cc = d[k];
            for (size_t j = 0; j < wx; j++) {
                uint64_t z = static_cast<uint64_t>(x[j]) * kPrimes.p[k].p + cc;
                x[j] = static_cast<Limb>(z) & kLimbMask;
                cc = z >> 31;
            }
        }
        // Remove the offset 2^(pb-1), then store (the value fits out.w limbs).
        Limb *o = out.coef(i);
        size_t q = (pb - 1) / kLimbBits;
        Limb c = 1;
        for (size_t j = 0; j < out.w; j++) {
            Limb off = j == q ? Limb{1} << ((pb - 1) % kLimbBits) : 0;
            Limb xj = j < wx ? x[j] : 0;
            Limb t = xj + (~off & kLimbMask) + c;
            o[j] = t & kLimbMask;
            c = t >> 31;
        }
    }
    arena.release(mark);
    return true;
}

}  // namespace kv::ntru
