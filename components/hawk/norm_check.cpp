// The verification norm test of the HAWK document, computed in the NTT
// domain modulo p1 and p2 (adjoints are slot reversals; q00 is inverted by
// one batched inversion over the n/2 slots that differ), in the two orders of
// components/hawk/norm_check.h.
#include "components/hawk/norm_check.h"

#include "components/hawk/modp.h"
#include "components/hawk/norm_pairs.h"
#include "components/hawk/widen.h"

namespace kv::hawk {
namespace {

// The slots of a polynomial from its source (plain values).
[[nodiscard]] bool slots_of(bool (*src)(const void *, int16_t *), const void *ctx, uint32_t *a, unsigned logn,
                            const ModP &m) {
    if (!src(ctx, reinterpret_cast<int16_t *>(a))) return false;
    widen16_residues(a, size_t{1} << logn, m.p);
    mp_ntt(a, logn, m);
    return true;
}

// Q's slots k < n/2 in X[0, n/2) into Montgomery form, and their inverses
// (Montgomery form) into X[n/2, n); false when one is zero.
[[nodiscard]] bool q00_inverses(uint32_t *X, size_t n, const ModP &m) {
    mod31::mul_scalar(X, m.r2, n / 2, m);
    return batch_inverse(X, X + n / 2, n / 2, m);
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
    pairs_sq_add(Y, X, n, m);
    // Term 2 in the coefficient domain: X = n (q01 w1 mod p), against w0
    // (its residues in Y's free half, half of them at a time).
    mod31::intt(X, logn, m.igm, m);
    uint32_t s2 = 0;
    for (size_t from = 0; from < n; from += hn) {
        w0_residues(Y + hn, s0, h0, from, hn, p);
        s2 = mod31::add(s2, dot_mont(Y + hn, X + from, hn, m), p);
    }
    // Term 3.
    if (!slots_of(in.q00, in.ctx, X, logn, m)) return false;
    if (!q00_inverses(X, n, m)) return false;
    const uint32_t s3 = dot_mont(X + hn, Y, hn, m);
    // Term 1.
    w0_residues(Y, s0, h0, 0, n, p);
    mp_ntt(Y, logn, m);
    const uint32_t s1 = pairs_dot(X, Y, n, m);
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
    w0_residues(Y, s0, h0, 0, n, p);
    mp_ntt(Y, logn, m);
    const uint32_t s1 = pairs_dot(X, Y, n, m);
    // s0 and Q are spent: their bytes make one more n-word buffer Z.
    uint32_t *Z = reinterpret_cast<uint32_t *>(s0);
    if (!slots_of(in.q01, in.ctx, Z, logn, m)) return false;
    mod31::mul_scalar(Z, m.r2, n, m);  // A, Montgomery form
    // Y_k = A_k W_r (plain), and 1/Q_k becomes (1 + A_k A_r) / Q_k.
    pairs_cross(Y, Z, X + hn, n, m);
    if (!slots_of(in.w1, in.ctx, Z, logn, m)) return false;
    const uint32_t s2 = dot_mont(Y, Z, n, m);
    const uint32_t s3 = pairs_dot(X + hn, Z, n, m);
    *T = mod31::mmul(mod31::add(mod31::add(s1, s2, p), s3, p), m.r2, m);
    return true;
}

bool norm_accepts(const Params &P, uint32_t t1, uint32_t t2) {
    const uint32_t half = static_cast<uint32_t>(P.n / 2);
    return t1 == t2 && t1 % half == 0 && t1 / half <= P.max_norm;
}

}  // namespace kv::hawk
