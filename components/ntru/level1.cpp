// The level below the top of NTRUSolve's ascent (Falcon specification v1.2,
// Algorithm 6 lines 11-12 and the first round of Algorithm 7 at degree
// m = n/2), without writing out the unreduced F, G (about 46 bits there):
// the first Babai round reads F = F'(x^2) g(-x) and G = G'(x^2) f(-x) in
// lifted form, and its result, far smaller, is computed exactly in single
// words modulo two primes. Later rounds are the general Reduce.
//
// In the FFT and NTT orders used here, slot k holds a value at a root zeta_k;
// -zeta_k is slot k ^ 1, and zeta_k^2 is slot k >> 1 of the half-size
// transform, so F(zeta_k) = F'hat[k >> 1] * ghat[k ^ 1].
//
// Round 1: q = (F f* + G g*) / (f f* + g g*) in floating point, k =
// round(q / 2^s) with s the least shift that keeps |k| below 2^29. Then
// F - 2^s k f and G - 2^s k g modulo p1 and p2 (common/mod31_tables.h): the
// two centred residues agree, and lie below 2^30, only when they are the
// integer value (which a public bound keeps below p1 p2 / 2 - 2^30);
// otherwise the level fails cleanly.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/mod31_tables.h"
#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

using mod31::PrimeTables;

inline int32_t word(const BigPoly &p, size_t i) { return static_cast<int32_t>(p.d[i] << 1) >> 1; }

// c <- FFT of the one-limb polynomial p (exact doubles).
void fft_words(Cplx *c, const BigPoly &p) {
    const size_t N = p.n / 2;
    for (size_t i = 0; i < N; i++) c[i] = Cplx{static_cast<double>(word(p, i)), static_cast<double>(word(p, i + N))};
    fft_forward(c, p.n);
}

// a <- NTT of the one-limb polynomial p (or of the int32 values k when p is
// null), times R when mont (Montgomery form).
void ntt_words(uint32_t *a, const BigPoly *p, const int32_t *k, size_t count, bool mont, const PrimeTables &P) {
    for (size_t i = 0; i < count; i++) a[i] = mod31::from_signed(p != nullptr ? word(*p, i) : k[i], P.p);
    const unsigned lg = log2_exact(count);
    mod31::ntt(a, lg, P.gm, P);
    if (mont) mod31::mul_scalar(a, P.r2, count, P);
}

// r <- X'(x^2) y(-x) - 2^s k x modulo P, centred (m values), where X' has
// m/2 one-limb coefficients and x, y are one-limb of degree m. t: 2m + m/2
// words of scratch besides r (m words).
void lifted_minus_kx(uint32_t *r, const BigPoly &Xp, const BigPoly &x, const BigPoly &y, const int32_t *k,
                     unsigned s, uint32_t *t, const PrimeTables &P) {
    const size_t m = x.n;
    uint32_t *T2 = t, *T3 = t + m;
    ntt_words(r, nullptr, k, m, false, P);
    ntt_words(T2, &x, nullptr, m, true, P);
    mod31::mul_pointwise(r, T2, m, P);
    const uint32_t two_s = mod31::mmul(pow_mod(2, s, P.p), P.r2, P);  // 2^s R
    mod31::mul_scalar(r, two_s, m, P);
    ntt_words(T2, &y, nullptr, m, true, P);
    ntt_words(T3, &Xp, nullptr, m / 2, false, P);
    for (size_t j = 0; j < m; j++) r[j] = mod31::sub(mod31::mmul(T3[j >> 1], T2[j ^ 1], P), r[j], P.p);
    mod31::intt(r, log2_exact(m), P.igm, P);
    mod31::mul_scalar(r, P.ninv[log2_exact(m)], m, P);
    for (size_t j = 0; j < m; j++) r[j] = static_cast<uint32_t>(mod31::to_signed(r[j], P.p));
}

}  // namespace

bool lift_reduce_words(BigPoly &F, BigPoly &G, const BigPoly &Fp, const BigPoly &Gp, const BigPoly &f, const BigPoly &g,
                       bool fixed, Arena &arena) {
    const size_t m = f.n, N = m / 2;
    if (m < 8 || Fp.w != 1 || Gp.w != 1 || f.w != 1 || g.w != 1 || Fp.bits > 30 || Gp.bits > 30 || f.bits > 30 ||
        g.bits > 30)
        return false;
    const size_t mark = arena.mark();
    Cplx *A = arena.take<Cplx>(N / 2), *A2 = arena.take<Cplx>(N / 2);
    Cplx *B = arena.take<Cplx>(N), *C = arena.take<Cplx>(N);
    if (A == nullptr || A2 == nullptr || B == nullptr || C == nullptr) return false;
    fft_words(A, Fp);
    fft_words(A2, Gp);
    fft_words(B, f);
    fft_words(C, g);
    uint32_t vanish = 0;
    for (size_t j = 0; j < N; j += 2) {
        const Cplx a = A[j >> 1], a2 = A2[j >> 1];
        const Cplx b[2] = {B[j], B[j + 1]}, c[2] = {C[j], C[j + 1]};
        for (size_t e = 0; e < 2; e++) {
            // F = a * g(-zeta), G = a2 * f(-zeta).
            const Cplx gm = c[e ^ 1], fm = b[e ^ 1];
            const Cplx Fv{a.re * gm.re - a.im * gm.im, a.re * gm.im + a.im * gm.re};
            const Cplx Gv{a2.re * fm.re - a2.im * fm.im, a2.re * fm.im + a2.im * fm.re};
            const double nre = Fv.re * b[e].re + Fv.im * b[e].im + Gv.re * c[e].re + Gv.im * c[e].im;
            const double nim = Fv.im * b[e].re - Fv.re * b[e].im + Gv.im * c[e].re - Gv.re * c[e].im;
            const double d = b[e].re * b[e].re + b[e].im * b[e].im + c[e].re * c[e].re + c[e].im * c[e].im;
            vanish |= static_cast<uint32_t>(!(d > 0.0));
            const double inv = 1.0 / d;
            B[j + e] = Cplx{nre * inv, nim * inv};
        }
    }
    // Declassified failure decision: f and g vanish together at a root.
    if (declassify(vanish != 0)) return false;
    fft_inverse(B, m);
    auto rd = [B, N](size_t i) { return i < N ? B[i].re : B[i - N].im; };
    // The largest |q_i|, without branches: non-negative doubles order like
    // their bit patterns.
    uint64_t mxb = 0;
    for (size_t i = 0; i < m; i++) {
        const double v = std::fabs(rd(i));
        uint64_t vb;
        std::memcpy(&vb, &v, sizeof vb);
        const uint64_t lt = 0 - ((mxb - vb) >> 63);  // all-ones when mxb < vb (both below 2^63)
        mxb ^= (mxb ^ vb) & lt;
    }
    double mx;
    std::memcpy(&mx, &mxb, sizeof mx);
    unsigned s = 0;
    if (fixed) {
        // Declassified failure decision (key generation draws again): a
        // multiplier beyond 29 bits at the fixed scale 1 (never measured for
        // keys: at most 2^26).
        if (declassify(!(mx < 536870912.0))) return false;
    } else {
        // Declassified: the scale of k (as public as the round count of Reduce).
        if (declassify(!(mx < 1e18))) return false;
        uint64_t mbits;
        std::memcpy(&mbits, &mx, sizeof mbits);
        const int e = declassify(static_cast<int>((mbits >> 52) & 0x7FF) - 1023);
        s = e > 28 ? static_cast<unsigned>(e - 28) : 0;
    }
    const double mult = std::ldexp(1.0, -static_cast<int>(s));
    int32_t *k = reinterpret_cast<int32_t *>(A);  // m words over A, A2 (2m words)
    for (size_t i = 0; i < m; i++) k[i] = static_cast<int32_t>(round_ct(rd(i) * mult));
    arena.release(arena.end_of(k + m));
    // A public bound on |F - 2^s k f|: it must stay below p1 p2 / 2 - 2^30.
    const unsigned lg = log2_exact(m);
    const unsigned fb = f.bits > g.bits ? f.bits : g.bits, Fb = Fp.bits > Gp.bits ? Fp.bits : Gp.bits;
    const unsigned b1 = Fb + fb + lg, b2 = s + 30 + fb + lg;
    if ((b1 > b2 ? b1 : b2) + 1 > 59) return false;

    // F, G: m one-limb coefficients each, after k.
    F = BigPoly{arena.take<Limb>(m), m, 1, 0};
    G = BigPoly{arena.take<Limb>(m), m, 1, 0};
    if (F.d == nullptr || G.d == nullptr) return false;
    uint32_t bad = 0;
    for (int pass = 0; pass < 2; pass++) {
        BigPoly &X = pass == 0 ? F : G;
        const size_t inner = arena.mark();
        uint32_t *r2 = arena.take<uint32_t>(m), *t = arena.take<uint32_t>(2 * m + m / 2);
        if (r2 == nullptr || t == nullptr) return false;
        // F = F'(x^2) g(-x) - 2^s k f; G = G'(x^2) f(-x) - 2^s k g.
        const BigPoly &x = pass == 0 ? f : g, &y = pass == 0 ? g : f, &Xp = pass == 0 ? Fp : Gp;
        lifted_minus_kx(X.d, Xp, x, y, k, s, t, mod31::PRIME1);
        lifted_minus_kx(r2, Xp, x, y, k, s, t, mod31::PRIME2);
        for (size_t i = 0; i < m; i++) {
            const uint32_t v = X.d[i];
            const uint32_t sgn = 0u - (v >> 31);
            bad |= (v ^ r2[i]) | ((v ^ sgn) >> 30);  // residues differ, or |v| >= 2^30
            X.d[i] = v & kLimbMask;
        }
        arena.release(inner);
    }
    // Declassified failure decision: the value is not determined by the
    // residues (never for the schemes' keys).
    if (declassify(bad != 0)) return false;
    if (fixed) {
        F.bits = G.bits = 30;  // |F_i|, |G_i| < 2^30: checked above
    } else {
        // Declassified: the size of F, G sizes Reduce's rounds.
        F.bits = G.bits = declassify(poly_size(F, &G));
    }
    (void)mark;
    return true;
}

}  // namespace kv::ntru
