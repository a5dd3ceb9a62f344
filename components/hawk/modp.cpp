// Montgomery arithmetic and the negacyclic NTT modulo the HAWK primes p1 and
// p2; the twiddle tables are computed at compile time from a primitive
// 2048-th root of unity.
#include "components/hawk/modp.h"

namespace kv::hawk {
namespace {

constexpr uint32_t pow_mod(uint64_t b, uint64_t e, uint32_t p) {
    uint64_t r = 1;
    b %= p;
    while (e) {
        if (e & 1) r = r * b % p;
        b = b * b % p;
        e >>= 1;
    }
    return static_cast<uint32_t>(r);
}

constexpr unsigned rev10(unsigned k) {
    unsigned r = 0;
    for (int i = 0; i < 10; i++) r |= ((k >> i) & 1u) << (9 - i);
    return r;
}

constexpr ModP make_modp(uint32_t p) {
    ModP m{};
    m.p = p;
    // -1/p mod 2^32 by Newton iteration.
    uint32_t y = 1;
    for (int i = 0; i < 5; i++) y *= 2u - p * y;
    m.p0i = 0u - y;
    const uint32_t R = static_cast<uint32_t>((uint64_t{1} << 32) % p);
    m.one = R;
    m.r2 = static_cast<uint32_t>(static_cast<uint64_t>(R) * R % p);
    // A quadratic non-residue g gives zeta = g^((p-1)/2048) of order 2048.
    uint32_t g = 2;
    while (pow_mod(g, (p - 1) / 2, p) != p - 1) g++;
    const uint32_t zeta = pow_mod(g, (p - 1) / 2048, p);
    for (unsigned k = 0; k < 1024; k++) {
        const unsigned e = rev10(k);
        m.gm[k] = static_cast<uint32_t>(static_cast<uint64_t>(pow_mod(zeta, e, p)) * R % p);
        m.igm[k] = static_cast<uint32_t>(static_cast<uint64_t>(pow_mod(zeta, 2048 - e, p)) * R % p);
    }
    for (unsigned logn = 0; logn <= 10; logn++) {
        const uint32_t inv_n = pow_mod(uint64_t{1} << logn, p - 2, p);
        m.ninv[logn] = static_cast<uint32_t>(static_cast<uint64_t>(inv_n) * R % p);
    }
    return m;
}

}  // namespace

constexpr ModP MODP1_VALUE = make_modp(2147473409u);
constexpr ModP MODP2_VALUE = make_modp(2147389441u);
const ModP MODP1 = MODP1_VALUE;
const ModP MODP2 = MODP2_VALUE;

void mp_ntt(uint32_t *a, unsigned logn, const ModP &m) {
    const size_t n = size_t{1} << logn;
    const uint32_t p = m.p;
    size_t t = n;
    for (size_t groups = 1; groups < n; groups <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const uint32_t s = m.gm[groups + i];
            for (size_t j = j1; j < j1 + ht; j++) {
                const uint32_t u = a[j];
                const uint32_t v = mp_mmul(a[j + ht], s, m);
                a[j] = mp_add(u, v, p);
                a[j + ht] = mp_sub(u, v, p);
            }
        }
        t = ht;
    }
}

void mp_intt(uint32_t *a, unsigned logn, const ModP &m) {
    const size_t n = size_t{1} << logn;
    const uint32_t p = m.p;
    size_t t = 1;
    for (size_t groups = n; groups > 1; groups >>= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const uint32_t s = m.igm[hm + i];
            for (size_t j = j1; j < j1 + t; j++) {
                const uint32_t u = a[j], v = a[j + t];
                a[j] = mp_add(u, v, p);
                a[j + t] = mp_mmul(mp_sub(u, v, p), s, m);
            }
        }
        t = dt;
    }
    const uint32_t ni = m.ninv[logn];
    for (size_t i = 0; i < n; i++) a[i] = mp_mmul(a[i], ni, m);
}

void mp_load8(uint32_t *a, const int8_t *src, unsigned logn, uint32_t p) {
    const size_t n = size_t{1} << logn;
    for (size_t i = 0; i < n; i++) a[i] = mp_set(src[i], p);
}

void mp_load16(uint32_t *a, const int16_t *src, unsigned logn, uint32_t p) {
    const size_t n = size_t{1} << logn;
    for (size_t i = 0; i < n; i++) a[i] = mp_set(src[i], p);
}

}  // namespace kv::hawk
