// Twiddle tables of the HAWK primes p1 and p2, computed at compile time from
// a primitive 2048-th root of unity, and the NTT wrappers over the shared
// 31-bit-prime kernels (common/mod31.h).
#include "components/hawk/modp.h"

namespace kv::hawk {
namespace {

using mod31::pow_mod;

constexpr unsigned rev10(unsigned k) {
    unsigned r = 0;
    for (int i = 0; i < 10; i++) r |= ((k >> i) & 1u) << (9 - i);
    return r;
}

constexpr ModP make_modp(uint32_t p) {
    ModP m{};
    static_cast<mod31::Prime &>(m) = mod31::make_prime(p);
    const uint32_t R = m.one;
    const uint32_t zeta = mod31::root_2048(p);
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

void mp_ntt(uint32_t *a, unsigned logn, const ModP &m) { mod31::ntt(a, logn, m.gm, m); }

void mp_intt(uint32_t *a, unsigned logn, const ModP &m) {
    mod31::intt(a, logn, m.igm, m);
    mod31::mul_scalar(a, m.ninv[logn], size_t{1} << logn, m);
}

void mp_load8(uint32_t *a, const int8_t *src, unsigned logn, uint32_t p) {
    const size_t n = size_t{1} << logn;
    for (size_t i = 0; i < n; i++) a[i] = mod31::from_signed(src[i], p);
}

void mp_load16(uint32_t *a, const int16_t *src, unsigned logn, uint32_t p) {
    const size_t n = size_t{1} << logn;
    for (size_t i = 0; i < n; i++) a[i] = mod31::from_signed(src[i], p);
}

}  // namespace kv::hawk
