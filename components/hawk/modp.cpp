// The NTT wrappers of the HAWK primes p1 and p2 over the shared 31-bit-prime
// kernels and tables (common/mod31.h, common/mod31_tables.h).
#include "components/hawk/modp.h"

namespace kv::hawk {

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
