// The verification norm test of the HAWK document, computed in the NTT
// domain modulo p1 and p2 (adjoints are slot reversals; q00 is inverted by
// one batched inversion over the n/2 slots that differ), in the two orders of
// components/hawk/norm_check.h.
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

namespace {

// a holds n int16 coefficients in its first 2n bytes; it ends up with their
// residues modulo p. Entry i moves from bytes 2i to bytes 4i >= 2i: from the
// top down, each entry is read before its place is written over.
void load16_in_place(uint32_t *a, size_t n, uint32_t p) {
    const int16_t *src = reinterpret_cast<const int16_t *>(a);
    for (size_t i = n; i-- > 0;) {
        const int32_t v = src[i];
        a[i] = mod31::from_signed(v, p);
    }
}

// The slots of a polynomial from its source (plain values).
[[nodiscard]] bool slots_of(bool (*src)(const void *, int16_t *), const void *ctx, uint32_t *a, unsigned logn,
                            const ModP &m) {
    if (!src(ctx, reinterpret_cast<int16_t *>(a))) return false;
    load16_in_place(a, size_t{1} << logn, m.p);
    mp_ntt(a, logn, m);
    return true;
}

// The slots of w0 = h0 - 2 s0 (plain values).
void w0_slots(const int16_t *s0, const uint8_t *h0, uint32_t *a, unsigned logn, const ModP &m) {
    const size_t n = size_t{1} << logn;
    for (size_t i = 0; i < n; i++) {
        const int32_t hb = (h0[i >> 3] >> (i & 7)) & 1;
        a[i] = mod31::from_signed(hb - 2 * static_cast<int32_t>(s0[i]), m.p);
    }
    mp_ntt(a, logn, m);
}

// Q's slots k < n/2 in X[0, n/2) into Montgomery form, and their inverses
// (Montgomery form) into X[n/2, n) by one batched inversion; false when one
// is zero.
[[nodiscard]] bool q00_inverses(uint32_t *X, size_t n, const ModP &m) {
    const size_t hn = n / 2;
    mod31::mul_scalar(X, m.r2, hn, m);
    uint32_t acc = m.one;
    for (size_t i = 0; i < hn; i++) {
        X[hn + i] = acc;
        acc = mod31::mmul(acc, X[i], m);
    }
    if (acc == 0) return false;
    uint32_t inv = mont_inverse(acc, m);
    for (size_t i = hn; i-- > 0;) {
        X[hn + i] = mod31::mmul(X[hn + i], inv, m);
        inv = mod31::mmul(inv, X[i], m);
    }
    return true;
}

// Term 1 / R: Q (Montgomery form, X[0, n/2)) against the slots of w0 in W.
uint32_t term1(const uint32_t *X, const uint32_t *W, size_t n, const ModP &m) {
    uint32_t s = 0;
    for (size_t k = 0; k < n / 2; k++) s = mod31::add(s, mod31::mmul(X[k], mod31::mmul(W[k], W[n - 1 - k], m), m), m.p);
    return s;
}

}  // namespace

// Every partial sum below carries a factor 1/R (R = 2^32, the Montgomery
// radix); the total is multiplied back by R at the end.
bool q_norm_keep_s0(const Params &P, const ModP &m, const NormInputs &in, const int16_t *s0, const uint8_t *h0,
                    uint32_t *X, uint32_t *Y, uint32_t *T) {
    const unsigned logn = P.logn;
    const size_t n = P.n, hn = n / 2;
    const uint32_t p = m.p;
    // X = A (Montgomery form), Y = C; then X = A C (plain).
    if (!slots_of(in.q01, in.ctx, X, logn, m)) return false;
    mod31::mul_scalar(X, m.r2, n, m);
    if (!slots_of(in.w1, in.ctx, Y, logn, m)) return false;
    mod31::mul_pointwise(X, Y, n, m);
    // Y[k] = (C_k C_r + (AC)_k (AC)_r) / R for k < n/2.
    for (size_t k = 0; k < hn; k++) {
        const size_t r = n - 1 - k;
        Y[k] = mod31::add(mod31::mmul(Y[k], Y[r], m), mod31::mmul(X[k], X[r], m), p);
    }
    // Term 2 in the coefficient domain: X = n (q01 w1 mod p), against w0.
    mod31::intt(X, logn, m.igm, m);
    uint32_t s2 = 0;
    for (size_t i = 0; i < n; i++) {
        const int32_t hb = (h0[i >> 3] >> (i & 7)) & 1;
        s2 = mod31::add(s2, mod31::mmul(mod31::from_signed(hb - 2 * static_cast<int32_t>(s0[i]), p), X[i], m), p);
    }
    // Term 3.
    if (!slots_of(in.q00, in.ctx, X, logn, m)) return false;
    if (!q00_inverses(X, n, m)) return false;
    uint32_t s3 = 0;
    for (size_t k = 0; k < hn; k++) s3 = mod31::add(s3, mod31::mmul(X[hn + k], Y[k], m), p);
    // Term 1.
    w0_slots(s0, h0, Y, logn, m);
    const uint32_t s1 = term1(X, Y, n, m);
    *T = mod31::mmul(mod31::add(mod31::add(s1, s2, p), s3, p), m.r2, m);
    return true;
}

bool q_norm_last(const Params &P, const ModP &m, const NormInputs &in, int16_t *s0, const uint8_t *h0, uint32_t *X,
                 uint32_t *Y, uint32_t *T) {
    const unsigned logn = P.logn;
    const size_t n = P.n, hn = n / 2;
    const uint32_t p = m.p;
    // X = [Q (Montgomery form) | 1/Q (Montgomery form)], Y = W; term 1.
    if (!slots_of(in.q00, in.ctx, X, logn, m)) return false;
    if (!q00_inverses(X, n, m)) return false;
    w0_slots(s0, h0, Y, logn, m);
    const uint32_t s1 = term1(X, Y, n, m);
    // s0 and Q are spent: their bytes make one more n-word buffer Z.
    uint32_t *Z = reinterpret_cast<uint32_t *>(s0);
    if (!slots_of(in.q01, in.ctx, Z, logn, m)) return false;
    mod31::mul_scalar(Z, m.r2, n, m);  // A, Montgomery form
    // Y_k = A_k W_r (plain), and 1/Q_k becomes (1 + A_k A_r) / Q_k.
    for (size_t k = 0; k < hn; k++) {
        const size_t r = n - 1 - k;
        const uint32_t ak = Z[k], ar = Z[r], wk = Y[k], wr = Y[r];
        Y[k] = mod31::mmul(ak, wr, m);
        Y[r] = mod31::mmul(ar, wk, m);
        X[hn + k] = mod31::mmul(X[hn + k], mod31::add(mod31::mmul(ak, ar, m), m.one, p), m);
    }
    if (!slots_of(in.w1, in.ctx, Z, logn, m)) return false;
    uint32_t s2 = 0, s3 = 0;
    for (size_t i = 0; i < n; i++) s2 = mod31::add(s2, mod31::mmul(Y[i], Z[i], m), p);
    for (size_t k = 0; k < hn; k++)
        s3 = mod31::add(s3, mod31::mmul(X[hn + k], mod31::mmul(Z[k], Z[n - 1 - k], m), m), p);
    *T = mod31::mmul(mod31::add(mod31::add(s1, s2, p), s3, p), m.r2, m);
    return true;
}

bool norm_accepts(const Params &P, uint32_t t1, uint32_t t2) {
    const uint32_t half = static_cast<uint32_t>(P.n / 2);
    return t1 == t2 && t1 % half == 0 && t1 / half <= P.max_norm;
}

}  // namespace kv::hawk
