// The slot-wise kernels of the HAWK Q-norm (components/hawk/norm_pairs.h):
// the portable kernels and the entry points that choose their AVX2 twins.
#include "components/hawk/norm_pairs.h"

#include "common/cpu.h"
#include "components/hawk/native/x86_64/kernels.h"

namespace kv::hawk {

using mod31::add;
using mod31::mmul;

uint32_t mont_inverse(uint32_t x, const ModP &m) {
    // x^(p - 2) by squaring and multiplying (public data).
    uint32_t r = m.one;
    // The exponent is scanned from its low bit while x runs through x, x^2, x^4 and so on; an
    // exponent of 5 (binary 101) would multiply in x and x^4. Starting from m.one keeps r in
    // Montgomery form.
    for (uint32_t e = m.p - 2; e != 0; e >>= 1) {
        if (e & 1) r = mmul(r, x, m);
        x = mmul(x, x, m);
    }
    return r;
}

void pairs_sq_add_portable(uint32_t *C, const uint32_t *P, size_t n, const ModP &m) {
    for (size_t k = 0; k < n / 2; k++) {
        const size_t r = n - 1 - k;
        // Only the lower half is written: for n = 16, k runs over 0..7 and r over 15..8, so C[r]
        // still holds its input.
        C[k] = add(mmul(C[k], C[r], m), mmul(P[k], P[r], m), m.p);
    }
}

uint32_t dot_mont_portable(const uint32_t *a, const uint32_t *b, size_t count, const ModP &m) {
    uint32_t s = 0;
    for (size_t i = 0; i < count; i++) s = add(s, mmul(a[i], b[i], m), m.p);
    return s;
}

uint32_t pairs_dot_portable(const uint32_t *A, const uint32_t *W, size_t n, const ModP &m) {
    uint32_t s = 0;
    // The inner product brings a factor 1/R; with A in Montgomery form the outer one adds no
    // other.
    for (size_t k = 0; k < n / 2; k++) s = add(s, mmul(A[k], mmul(W[k], W[n - 1 - k], m), m), m.p);
    return s;
}

void pairs_cross_portable(uint32_t *Y, const uint32_t *Z, uint32_t *V, size_t n, const ModP &m) {
    for (size_t k = 0; k < n / 2; k++) {
        const size_t r = n - 1 - k;
        // Both are saved first, because the new Y[r] needs the old Y[k].
        const uint32_t yk = Y[k], yr = Y[r];
        Y[k] = mmul(Z[k], yr, m);
        Y[r] = mmul(Z[r], yk, m);
        V[k] = mmul(V[k], add(mmul(Z[k], Z[r], m), m.one, m.p), m);
    }
}

bool batch_inverse_portable(const uint32_t *Q, uint32_t *V, size_t count, const ModP &m) {
    uint32_t acc = m.one;
    for (size_t i = 0; i < count; i++) {
        // V[i] gets the product of the entries before i: for count = 3, V is 1, Q[0], Q[0] Q[1]. Q
        // is read again on the way back, so V must not overlap it.
        V[i] = acc;
        acc = mmul(acc, Q[i], m);
    }
    // Modulo a prime the product is zero exactly when some factor is, so one test covers the whole
    // array.
    if (acc == 0) return false;
    uint32_t inv = mont_inverse(acc, m);
    for (size_t i = count; i-- > 0;) {
        // Here inv is the inverse of Q[0]...Q[i]. The prefix in V[i] cancels all but 1 / Q[i];
        // multiplying inv by Q[i] then prepares it for i - 1, hence the descending order.
        V[i] = mmul(V[i], inv, m);
        inv = mmul(inv, Q[i], m);
    }
    return true;
}

void pairs_sq_add(uint32_t *C, const uint32_t *P, size_t n, const ModP &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return pairs_sq_add_avx2(C, P, n, m);
#endif
    pairs_sq_add_portable(C, P, n, m);
}

uint32_t dot_mont(const uint32_t *a, const uint32_t *b, size_t count, const ModP &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return dot_mont_avx2(a, b, count, m);
#endif
    return dot_mont_portable(a, b, count, m);
}

uint32_t pairs_dot(const uint32_t *A, const uint32_t *W, size_t n, const ModP &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return pairs_dot_avx2(A, W, n, m);
#endif
    return pairs_dot_portable(A, W, n, m);
}

void pairs_cross(uint32_t *Y, const uint32_t *Z, uint32_t *V, size_t n, const ModP &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return pairs_cross_avx2(Y, Z, V, n, m);
#endif
    pairs_cross_portable(Y, Z, V, n, m);
}

bool batch_inverse(const uint32_t *Q, uint32_t *V, size_t count, const ModP &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return batch_inverse_avx2(Q, V, count, m);
#endif
    return batch_inverse_portable(Q, V, count, m);
}

}  // namespace kv::hawk
