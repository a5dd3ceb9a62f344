// The verification norm test of the HAWK document, computed in the NTT
// domain modulo p1 and p2 (adjoints are slot reversals; q00 is inverted by
// one batched inversion).
#include "components/hawk/norm_check.h"

#include "common/cpu.h"
#include "components/hawk/modp.h"
#include "components/hawk/native/x86_64/kernels.h"
#include "components/hawk/norm_kernel.h"

namespace kv::hawk {
namespace {

// x^e in Montgomery form (x in Montgomery form).
uint32_t mont_pow(uint32_t x, uint32_t e, const ModP &m) {
    uint32_t r = m.one;
    while (e) {
        if (e & 1) r = mod31::mmul(r, x, m);
        x = mod31::mmul(x, x, m);
        e >>= 1;
    }
    return r;
}

// NTT of a signed polynomial, values left in Montgomery form.
void ntt_mont(uint32_t *a, unsigned logn, const ModP &m) {
    mp_ntt(a, logn, m);
    mod31::mul_scalar(a, m.r2, size_t{1} << logn, m);
}

}  // namespace

uint32_t mont_inverse(uint32_t x, const ModP &m) { return mont_pow(x, m.p - 2, m); }

bool norm_slots_portable(const uint32_t *Q, const uint32_t *A, uint32_t *E, const uint32_t *C, uint32_t *V,
                         size_t n, const ModP &m, uint32_t *T) {
    const uint32_t p = m.p;
    // Batched inversion of Q into V.
    uint32_t acc = m.one;
    for (size_t i = 0; i < n; i++) {
        V[i] = acc;
        acc = mod31::mmul(acc, Q[i], m);
    }
    if (acc == 0) return false;
    uint32_t inv = mont_inverse(acc, m);
    for (size_t i = n; i-- > 0;) {
        V[i] = mod31::mmul(V[i], inv, m);  // 1 / Q[i]
        inv = mod31::mmul(inv, Q[i], m);
    }
    // d = w1 / q00 (into V), e = w0 + q01 d (into E).
    for (size_t i = 0; i < n; i++) {
        V[i] = mod31::mmul(C[i], V[i], m);
        E[i] = mod31::add(E[i], mod31::mmul(A[i], V[i], m), p);
    }
    // Sum over one slot of each pair (k, n-1-k) of q00 e e* + d w1*.
    uint32_t sum = 0;
    for (size_t k = 0; k < n / 2; k++) {
        const size_t r = n - 1 - k;
        const uint32_t a = mod31::mmul(Q[k], mod31::mmul(E[k], E[r], m), m);
        const uint32_t b = mod31::mmul(V[k], C[r], m);
        sum = mod31::add(sum, mod31::add(a, b, p), p);
    }
    *T = mod31::mmul(sum, 1, m);
    return true;
}

bool norm_slots(const uint32_t *Q, const uint32_t *A, uint32_t *E, const uint32_t *C, uint32_t *V, size_t n,
                const ModP &m, uint32_t *T) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return norm_slots_avx2(Q, A, E, C, V, n, m, T);
#endif
    return norm_slots_portable(Q, A, E, C, V, n, m, T);
}

bool q_norm_mod(const Params &P, const ModP &m, const int16_t *q00, const int16_t *q01, const int32_t *w0,
                const int16_t *w1, uint32_t *tmp, uint32_t *T) {
    const unsigned logn = P.logn;
    const size_t n = P.n;
    const uint32_t p = m.p;
    uint32_t *Q = tmp, *A = tmp + n, *E = tmp + 2 * n, *C = tmp + 3 * n, *V = tmp + 4 * n;
    mp_load16(Q, q00, logn, p);
    ntt_mont(Q, logn, m);
    mp_load16(A, q01, logn, p);
    ntt_mont(A, logn, m);
    for (size_t i = 0; i < n; i++) E[i] = mod31::from_signed(w0[i], p);
    ntt_mont(E, logn, m);
    mp_load16(C, w1, logn, p);
    ntt_mont(C, logn, m);
    return norm_slots(Q, A, E, C, V, n, m, T);
}

bool norm_check(const Params &P, const int16_t *q00, const int16_t *q01, const int32_t *w0, const int16_t *w1,
                uint32_t *tmp) {
    uint32_t t1 = 0, t2 = 0;
    if (!q_norm_mod(P, MODP1, q00, q01, w0, w1, tmp, &t1)) return false;
    if (!q_norm_mod(P, MODP2, q00, q01, w0, w1, tmp, &t2)) return false;
    const uint32_t half = static_cast<uint32_t>(P.n / 2);
    return t1 == t2 && t1 % half == 0 && t1 / half <= P.max_norm;
}

}  // namespace kv::hawk
