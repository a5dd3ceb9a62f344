// Products of polynomials modulo x^m+1 in a residue number system (Falcon
// specification v1.2, section 4.4.3 "RNS and NTT"): negacyclic NTTs modulo
// primes p = 1 mod 2048 below 2^31 (the shared arithmetic of common/mod31.h),
// and the Chinese remainder theorem back to signed integers.
#include "common/mod31.h"
#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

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
    const size_t w = out.w;
    size_t mark = arena.mark();
    uint32_t *A = arena.take<uint32_t>(m), *B = arena.take<uint32_t>(m);
    uint32_t *tw = arena.take<uint32_t>(m);
    Limb *prod = arena.take<Limb>(w);  // p_0 ... p_{k-1}, modulo 2^(31 w)
    if (A == nullptr || B == nullptr || tw == nullptr || prod == nullptr) return false;
    // The coefficients x of a*b lie in [-2^(pb-1), 2^(pb-1)]; y = x + 2^(pb-1)
    // is non-negative, below the product of the primes, and fits out.w limbs
    // (31 w > pb). y is built in out by mixed radix: after prime k, out holds
    // y mod p_0...p_k, which never exceeds y.
    for (size_t j = 0; j < w; j++) prod[j] = 0;
    prod[0] = 1;
    for (size_t k = 0; k < np; k++) {
        const Prime &P = kPrimes.p[k];
        const uint32_t zeta = pow_mod(kPrimes.psi[k], 1024 / m, P.p);
        uint32_t t31 = mmul(static_cast<uint32_t>((uint64_t{1} << 31) % P.p), P.r2, P);
        uint32_t wrapa = pow_mod(2, 31 * wa, P.p), wrapb = pow_mod(2, 31 * wb, P.p);
        mod31::make_twiddles(tw, logm, zeta, P);
        for (size_t i = 0; i < m; i++) {
            A[i] = to_residue(a.coef(i), wa, t31, wrapa, P);
            B[i] = to_residue(b.coef(i), wb, t31, wrapb, P);
        }
        mod31::ntt(A, logm, tw, P);
        mod31::ntt(B, logm, tw, P);
        mod31::mul_pointwise(A, B, m, P);
        mod31::make_twiddles(tw, logm, pow_mod(zeta, 2 * m - 1, P.p), P);
        mod31::intt(A, logm, tw, P);
        // A holds m y R^-1 (mod p); multiplying by R^2/m in Montgomery form
        // gives y. The mixed-radix digit is d = (y - out) / (p_0...p_{k-1}).
        uint32_t minv = P.p - (P.p - 1) / static_cast<uint32_t>(m);
        uint32_t K = static_cast<uint32_t>(static_cast<uint64_t>(P.r2) * minv % P.p);
        uint32_t off = pow_mod(2, pb - 1, P.p);
        uint64_t pr = 1;
        for (size_t j = 0; j < k; j++) pr = pr * (kPrimes.p[j].p % P.p) % P.p;
        uint32_t pinv = mmul(pow_mod(pr, P.p - 2, P.p), P.r2, P);
        for (size_t i = 0; i < m; i++) {
            Limb *o = out.coef(i);
            uint32_t y = mod31::add(mmul(A[i], K, P), off, P.p);
            if (k == 0) {  // public: the first digit is the residue itself
                for (size_t j = 0; j < w; j++) o[j] = 0;
                o[0] = y;
                continue;
            }
            uint32_t v = to_residue(o, w, t31, 0, P);
            uint64_t d = mmul(mod31::sub(y, v, P.p), pinv, P);
            // out += d * prod (modulo 2^(31 w): the true sum fits).
            uint64_t cc = 0;
            for (size_t j = 0; j < w; j++) {
                uint64_t z = d * prod[j] + o[j] + cc;
                o[j] = static_cast<Limb>(z) & kLimbMask;
                cc = z >> 31;
            }
        }
        // prod *= p_k (modulo 2^(31 w)).
        uint64_t cc = 0;
        for (size_t j = 0; j < w; j++) {
            uint64_t z = static_cast<uint64_t>(prod[j]) * P.p + cc;
            prod[j] = static_cast<Limb>(z) & kLimbMask;
            cc = z >> 31;
        }
    }
    // Remove the offset 2^(pb-1): out <- y - 2^(pb-1), signed.
    size_t q = (pb - 1) / kLimbBits;
    for (size_t i = 0; i < m; i++) {
        Limb *o = out.coef(i);
        Limb c = 1;
        for (size_t j = 0; j < w; j++) {
            Limb offj = j == q ? Limb{1} << ((pb - 1) % kLimbBits) : 0;
            Limb t = o[j] + (~offj & kLimbMask) + c;
            o[j] = t & kLimbMask;
            c = t >> 31;
        }
    }
    arena.release(mark);
    return true;
}

}  // namespace kv::ntru
