// Reduce (Falcon specification v1.2, Algorithm 7, realised as in section
// 4.4.3 "Babai's reduction"): k = round((F f* + G g*)/(f f* + g g*)) is
// approximated in floating point from the top 62 bits of the coefficients,
// scaled so that each round removes about 29 bits, and (F, G) -= k (f, g) is
// applied exactly on the big integers; rounds repeat until k = 0.
#include <cmath>
#include <cstring>

#include "common/ct.h"
#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

// x[0..w) -= t[0..wt) * 2^s (t signed, s public), modulo 2^(31w).
void sub_shifted(Limb *x, size_t w, const Limb *t, size_t wt, unsigned s) {
    size_t q = s / kLimbBits;
    unsigned r = s % kLimbBits;
    Limb cc = 1;
    for (size_t j = 0; j < w; j++) {
        Limb tj = 0;
        if (j >= q) {
            tj = big_limb(t, wt, j - q) << r;
            if (j > q && r != 0) tj |= big_limb(t, wt, j - q - 1) >> (kLimbBits - r);
            tj &= kLimbMask;
        }
        Limb v = x[j] + (~tj & kLimbMask) + cc;
        x[j] = v & kLimbMask;
        cc = v >> 31;
    }
}


// Larger (or smaller) of two non-negative doubles without branches: their bit
// patterns order like the values.
inline double pick_nonneg(double a, double b, bool larger) {
    int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    int64_t m = (x - y) >> 63;  // all-ones when a < b
    if (!larger) m = ~m;        // public flag
    int64_t r = x ^ ((x ^ y) & m);
    double d;
    std::memcpy(&d, &r, sizeof d);
    return d;
}

// c <- FFT of the polynomial p shifted right by e bits.
void to_fft(Cplx *c, const BigPoly &p, unsigned e) {
    const size_t N = p.n / 2;
    for (size_t i = 0; i < N; i++)
        c[i] = Cplx{static_cast<double>(big_shr_i64(p.coef(i), p.w, e)),
                    static_cast<double>(big_shr_i64(p.coef(i + N), p.w, e))};
    fft_forward(c, p.n);
}

// 2^r for a secret r in [0, 31], without a shift by r: shifts by a secret
// count are constant time on common processors, but the vectorised forms
// take the count from a register that the constant-time checks flag.
inline uint64_t pow2_secret(uint32_t r) {
    uint64_t p = 0;
    for (uint32_t i = 0; i <= kLimbBits; i++) p |= (uint64_t{1} << i) & (0 - uint64_t{ct::mask_eq32(r, i) & 1u});
    return p;
}

// Masks that select, for a secret shift e, the three limbs that
// shr_i64_ct() reads: sel[j], sel[w + j], sel[2 w + j] are all-ones when
// limb j is limb e / 31, e / 31 + 1 or e / 31 + 2 (3 w limbs).
struct ShiftSel {
    const Limb *sel;
    size_t w;
    uint64_t p;    // 2^(31 - e % 31)
    Limb beyond1;  // all-ones when limb e / 31 + 1 lies beyond w (sign extension)
    Limb beyond2;
};
ShiftSel shift_sel(Limb *sel, size_t w, uint32_t e) {
    const uint32_t q = e / kLimbBits;
    for (size_t j = 0; j < w; j++) {
        const uint32_t jj = static_cast<uint32_t>(j);
        sel[j] = ct::mask_eq32(jj, q);
        sel[w + j] = ct::mask_eq32(jj, q + 1);
        sel[2 * w + j] = ct::mask_eq32(jj, q + 2);
    }
    return ShiftSel{sel, w, pow2_secret(kLimbBits - e % kLimbBits), ct::mask_lt32(static_cast<uint32_t>(w) - 1, q + 1),
                    ct::mask_lt32(static_cast<uint32_t>(w) - 1, q + 2)};
}

// floor(x / 2^e) for x[0..w) with |x| < 2^(e+62), e given by its masks:
// every limb is read and the three needed ones are selected.
int64_t shr_i64_ct(const Limb *x, const ShiftSel &S) {
    const size_t w = S.w;
    const Limb sg = big_sign(x, w) & kLimbMask;
    uint64_t l0 = 0, l1 = 0, l2 = 0;
    for (size_t j = 0; j < w; j++) {
        l0 |= x[j] & S.sel[j];
        l1 |= x[j] & S.sel[w + j];
        l2 |= x[j] & S.sel[2 * w + j];
    }
    // Limbs beyond w are sign extension.
    l1 |= sg & S.beyond1;
    l2 |= sg & S.beyond2;
    // With r = e % 31 < 31 the three limbs hold 93 - r >= 63 bits from bit
    // e on: floor(X / 2^r) = floor(X 2^(31 - r) / 2^31) for X = l0 + l1 2^31
    // + l2 2^62, modulo 2^64. Bit 62 is the sign (|x| < 2^(e+62)) and is
    // copied to bit 63.
    const uint64_t p = S.p;
    const uint64_t v = ((l0 * p) >> kLimbBits) + l1 * p + ((l2 * p) << kLimbBits);
    return static_cast<int64_t>(v << 1) >> 1;
}

// c <- FFT of the polynomial p shifted right by the secret e bits (its
// masks in S); or, when top is not null, of the values top[0..m) (p's
// coefficients so shifted, computed once).
void to_fft_ct(Cplx *c, const BigPoly &p, const ShiftSel &S, const int64_t *top = nullptr) {
    const size_t N = p.n / 2;
    for (size_t i = 0; i < N; i++) {
        const int64_t lo = top != nullptr ? top[i] : shr_i64_ct(p.coef(i), S);
        const int64_t hi = top != nullptr ? top[i + N] : shr_i64_ct(p.coef(i + N), S);
        c[i] = Cplx{static_cast<double>(lo), static_cast<double>(hi)};
    }
    fft_forward(c, p.n);
}

// x[0..w) -= t[0..wt) * 2^s (t signed) modulo 2^(31 w), for a secret shift
// s = 31 q + r < 31 * 2^kShiftSteps given as q and p = 2^r: the bit shift is
// a product by p, the limb shift a sequence of masked moves by 1, 2, 4, ...
// limbs (between two buffers, which lets the compiler vectorise them).
// u: 2 w limbs of scratch.
constexpr unsigned kShiftSteps = 8;
void sub_shifted_ct(Limb *x, size_t w, const Limb *t, size_t wt, uint32_t q, uint64_t p, Limb *u) {
    const Limb sg = big_sign(t, wt) & kLimbMask;
    const size_t wl = wt < w ? wt : w;
    Limb *a = u, *b = u + w;
    // Limb j of t (sign-extended) times 2^r: its low 31 bits, and the bits
    // above them carried into limb j + 1.
    a[0] = static_cast<Limb>(t[0] * p) & kLimbMask;
    for (size_t j = 1; j < wl; j++)
        a[j] = (static_cast<Limb>(t[j] * p) & kLimbMask) | static_cast<Limb>((t[j - 1] * p) >> kLimbBits);
    if (wl < w) {
        a[wl] = (static_cast<Limb>(sg * p) & kLimbMask) | static_cast<Limb>((t[wl - 1] * p) >> kLimbBits);
        for (size_t j = wl + 1; j < w; j++) a[j] = sg;
    }
    for (unsigned k = 0; k < kShiftSteps && (size_t{1} << k) < w; k++) {
        const size_t step = size_t{1} << k;
        const Limb sel = 0u - ((q >> k) & 1u);
        for (size_t j = 0; j < step; j++) b[j] = a[j] & ~sel;
        for (size_t j = step; j < w; j++) b[j] = a[j] ^ (sel & (a[j] ^ a[j - step]));
        Limb *tmp = a;
        a = b;
        b = tmp;
    }
    Limb cc = 1;
    for (size_t j = 0; j < w; j++) {
        const Limb v = x[j] + (~a[j] & kLimbMask) + cc;
        x[j] = v & kLimbMask;
        cc = v >> 31;
    }
}

// 2^x as a double for an integer x (secret), clamped to [-1000, 1000].
inline double pow2_ct(int32_t x) {
    int32_t y = x;
    // Clamp without branches: compare through the sign of differences.
    const int32_t below = (y + 1000) >> 31;        // all-ones when y < -1000
    y = (y & ~below) | (-1000 & below);
    const int32_t above = (1000 - y) >> 31;        // all-ones when y > 1000
    y = (y & ~above) | (1000 & above);
    const uint64_t bits = static_cast<uint64_t>(y + 1023) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

// Degrees up to which reduce_fixed() uses a two-limb k.
constexpr size_t kWideKMaxDegree = 2;

bool reduce_fixed(BigPoly &F, BigPoly &G, const BigPoly &f, const BigPoly &g, unsigned rounds, Arena &arena) {
    const size_t m = f.n, N = m / 2;
    const size_t mark = arena.mark();
    // At degree 2 k takes 50 bits (two limbs) instead of 29: each round then
    // removes about 47 bits, and the per-round work that does not grow with
    // k (the top words, the secret shift) is done less often. (At degrees 4
    // and 8 the round count needed that way has a long tail: ill-conditioned
    // levels, where the precision of the doubles bounds the progress.)
    const bool wide = m <= kWideKMaxDegree;
    const int32_t kb = wide ? 50 : 29;
    const size_t kw = wide ? 2 : 1;
    const double klim = wide ? 2251799813685248.0 : 1073741824.0;  // 2^(kb + 1)
    const unsigned tbits = product_bits(static_cast<unsigned>(kb) + 1, f.bits, m);
    const size_t tw = limbs_for_bits(tbits);
    // The sizes below are secret; they only enter shift amounts and masks.
    const uint32_t sf = poly_size(f, &g);
    const uint32_t ef = sf - ct::select32(ct::mask_lt32(sf, 62), sf, 62);  // max(sf - 62, 0)
    Limb *selF = arena.take<Limb>(3 * F.w), *self = arena.take<Limb>(3 * f.w);
    if (selF == nullptr || self == nullptr) return false;
    const ShiftSel Sf = shift_sel(self, f.w, ef);
    // The top words of f and g do not change: at the small degrees, where
    // they cost as much as the rest of a round, they are kept.
    int64_t *topf = nullptr, *topg = nullptr;
    if (m <= 64) {
        topf = arena.take<int64_t>(m);
        topg = arena.take<int64_t>(m);
        if (topf == nullptr || topg == nullptr) return false;
        for (size_t i = 0; i < m; i++) {
            topf[i] = shr_i64_ct(f.coef(i), Sf);
            topg[i] = shr_i64_ct(g.coef(i), Sf);
        }
    }
    // Three FFT buffers per round (after the kept words: the exact products
    // k f, k g reuse the memory from A on).
    Cplx *A = arena.take<Cplx>(N);
    Cplx *B = arena.take<Cplx>(N);
    Cplx *C = arena.take<Cplx>(N);
    if (A == nullptr || B == nullptr || C == nullptr) return false;
    const size_t fft_end = arena.mark();
    for (unsigned round = 0; round < rounds; round++) {
        arena.release(fft_end);
        const uint32_t sF = poly_size(F, &G);
        const uint32_t eF = sF - ct::select32(ct::mask_lt32(sF, 62), sF, 62);
        const ShiftSel SF = shift_sel(selF, F.w, eF);
        to_fft_ct(A, F, SF);
        to_fft_ct(B, f, Sf, topf);
        for (size_t j = 0; j < N; j++) {
            Cplx a = A[j], x = B[j];
            A[j] = Cplx{a.re * x.re + a.im * x.im, a.im * x.re - a.re * x.im};
        }
        to_fft_ct(B, G, SF);
        to_fft_ct(C, g, Sf, topg);
        for (size_t j = 0; j < N; j++) {
            Cplx b = B[j], y = C[j];
            A[j].re += b.re * y.re + b.im * y.im;
            A[j].im += b.im * y.re - b.re * y.im;
        }
        to_fft_ct(B, f, Sf, topf);
        double dmin = INFINITY;
        for (size_t j = 0; j < N; j++) {
            double d = B[j].re * B[j].re + B[j].im * B[j].im + C[j].re * C[j].re + C[j].im * C[j].im;
            dmin = pick_nonneg(dmin, d, false);
            double inv = 1.0 / d;
            A[j] = Cplx{A[j].re * inv, A[j].im * inv};
        }
        // Declassified failure decision: f and g vanish together at a root.
        if (declassify(!(dmin > 0.0))) return false;
        fft_inverse(A, m);
        auto rd = [A, N](size_t i) { return i < N ? A[i].re : A[i - N].im; };
        double mx = 0.0;
        for (size_t i = 0; i < m; i++) mx = pick_nonneg(mx, std::fabs(rd(i)), true);
        // floor(log2(mx)) from the exponent field (secret); k_real = rd 2^E.
        uint64_t mbits;
        std::memcpy(&mbits, &mx, sizeof mbits);
        const int32_t e = static_cast<int32_t>((mbits >> 52) & 0x7FF) - 1023;
        const int32_t E = static_cast<int32_t>(eF) - static_cast<int32_t>(ef);
        // s = max(E + e + 1 - kb, 0): k = round(rd 2^(E - s)) has at most kb bits.
        int32_t s = E + e + 1 - kb;
        s &= ~(s >> 31);
        const double mult = pow2_ct(E - s);
        const uint32_t sq = static_cast<uint32_t>(s) / kLimbBits;
        const uint64_t sp = pow2_secret(static_cast<uint32_t>(s) % kLimbBits);
        Limb *kl = reinterpret_cast<Limb *>(B);  // m kw limbs (B holds 4 m)
        for (size_t i = 0; i < m; i++) {
            const double q = rd(i) * mult;
            // |q| < 2^(kb + 1) except for values out of range (then cleared:
            // the round does less, and the size checks decide).
            const uint64_t keep = 0 - static_cast<uint64_t>(std::fabs(q) < klim);
            uint64_t qb;
            std::memcpy(&qb, &q, sizeof qb);
            qb &= keep;
            double qk;
            std::memcpy(&qk, &qb, sizeof qk);
            const int64_t ki = static_cast<int64_t>(round_ct(qk));
            kl[i * kw] = static_cast<Limb>(ki) & kLimbMask;
            if (wide) kl[i * kw + 1] = static_cast<Limb>(ki >> kLimbBits) & kLimbMask;  // public choice
        }
        BigPoly k{reinterpret_cast<Limb *>(A), m, kw, static_cast<unsigned>(kb) + 1};
        std::memcpy(k.d, kl, m * kw * sizeof(Limb));
        arena.release(arena.end_of(k.d + m * kw));
        BigPoly t{arena.take<Limb>(m * tw), m, tw, tbits};
        Limb *u = arena.take<Limb>(2 * F.w);
        if (t.d == nullptr || u == nullptr) return false;
        for (int pass = 0; pass < 2; pass++) {
            BigPoly &X = pass == 0 ? F : G;
            if (!poly_mul(t, k, pass == 0 ? f : g, arena)) return false;
            for (size_t i = 0; i < m; i++) sub_shifted_ct(X.coef(i), X.w, t.coef(i), t.w, sq, sp, u);
        }
    }
    arena.release(mark);
    return true;
}

bool reduce(BigPoly &F, BigPoly &G, const BigPoly &f, const BigPoly &g, Arena &arena) {
    size_t m = f.n, N = m / 2;
    size_t mark = arena.mark();
    unsigned sf = f.bits > g.bits ? f.bits : g.bits;
    unsigned ef = sf > 62 ? sf - 62 : 0;
    unsigned tbits = product_bits(30, sf, m);
    size_t tw = limbs_for_bits(tbits);
    // Three FFT buffers per round; once k is rounded they are released and
    // the exact products k f, k g use the same memory.
    Cplx *A = arena.take<Cplx>(N);
    Cplx *B = arena.take<Cplx>(N);
    Cplx *C = arena.take<Cplx>(N);
    if (A == nullptr || B == nullptr || C == nullptr) return false;
    size_t fft_end = arena.mark();

    unsigned s0 = declassify(poly_size(F, &G));
    // Rounds normally remove about 29 bits, fewer when f f* + g g* is
    // ill-conditioned; the cap (at least one bit per round) is only a guard.
    unsigned cap = (s0 > sf ? s0 - sf : 0) + 32;
    for (unsigned round = 0; round < cap; round++) {
        arena.release(fft_end);
        // Declassified: the size of (F, G) drives the scaling; the number of
        // rounds (which it determines) is the algorithm's only data-dependent
        // loop count here.
        unsigned sF = declassify(poly_size(F, &G));
        unsigned eF = sF > 62 ? sF - 62 : 0;
        // A <- (F f* + G g*) / (f f* + g g*) at each root, with F, G scaled by
        // 2^-eF and f, g by 2^-ef; f's transform is computed twice (for the
        // numerator and the denominator) rather than kept.
        to_fft(A, F, eF);
        to_fft(B, f, ef);
        for (size_t j = 0; j < N; j++) {
            Cplx a = A[j], x = B[j];
            A[j] = Cplx{a.re * x.re + a.im * x.im, a.im * x.re - a.re * x.im};
        }
        to_fft(B, G, eF);
        to_fft(C, g, ef);
        for (size_t j = 0; j < N; j++) {
            Cplx b = B[j], y = C[j];
            A[j].re += b.re * y.re + b.im * y.im;
            A[j].im += b.im * y.re - b.re * y.im;
        }
        to_fft(B, f, ef);
        double dmin = INFINITY;  // d >= 0 (a sum of squares), or NaN (then rejected below)
        for (size_t j = 0; j < N; j++) {
            double d = B[j].re * B[j].re + B[j].im * B[j].im + C[j].re * C[j].re + C[j].im * C[j].im;
            dmin = pick_nonneg(dmin, d, false);
            double inv = 1.0 / d;
            A[j] = Cplx{A[j].re * inv, A[j].im * inv};
        }
        // Declassified failure decision: f and g vanish together at a root.
        if (declassify(!(dmin > 0.0))) return false;
        fft_inverse(A, m);
        // k_real, half-packed in A: coefficient i is rd(i).
        auto rd = [A, N](size_t i) { return i < N ? A[i].re : A[i - N].im; };
        // k_real = rd * 2^E.
        int E = static_cast<int>(eF) - static_cast<int>(ef);
        double mx = 0.0;
        for (size_t i = 0; i < m; i++) mx = pick_nonneg(mx, std::fabs(rd(i)), true);
        // Declassified: zero or non-finite ends the rounds (k = 0, or failure).
        if (declassify(!(mx > 0.0))) break;
        if (declassify(!(mx < 1e300))) return false;
        // floor(log2(mx)) from the exponent field (mx is normal and finite):
        // the scale of k, as public as the round count.
        uint64_t mbits;
        std::memcpy(&mbits, &mx, sizeof mbits);
        int e = declassify(static_cast<int>((mbits >> 52) & 0x7FF) - 1023);
        int s = E + e + 1 - 29;
        if (s < 0) s = 0;
        double mult = std::ldexp(1.0, E - s);
        // k goes to B (free), then down to where A starts.
        Limb *kl = reinterpret_cast<Limb *>(B);
        Limb nz = 0;
        for (size_t i = 0; i < m; i++) {
            int32_t ki = static_cast<int32_t>(round_ct(rd(i) * mult));
            kl[i] = static_cast<Limb>(ki) & kLimbMask;
            nz |= static_cast<Limb>(ki);
        }
        // Declassified: Algorithm 7 stops when k = 0.
        if (declassify(nz == 0)) break;
        BigPoly k{reinterpret_cast<Limb *>(A), m, 1, 30};
        std::memcpy(k.d, kl, m * sizeof(Limb));
        arena.release(arena.end_of(k.d + m));
        BigPoly t{arena.take<Limb>(m * tw), m, tw, tbits};
        if (t.d == nullptr) return false;
        // |k| <= 2^(e+1+E-s) <= 2^29, so k fits in k.bits signed bits.
        int kb = e + E - s + 2;
        k.bits = static_cast<unsigned>(kb < 1 ? 1 : kb > 30 ? 30 : kb);
        for (int pass = 0; pass < 2; pass++) {
            BigPoly &X = pass == 0 ? F : G;
            if (!poly_mul(t, k, pass == 0 ? f : g, arena)) return false;
            // The subtraction's result must fit X's storage: check with the
            // bound of k f, else with its measured size (declassified; close
            // to the size of F / 2^s).
            unsigned ts = t.bits + static_cast<unsigned>(s);
            if (limbs_for_bits((sF > ts ? sF : ts) + 1) > X.w) {
                ts = declassify(poly_size(t, nullptr)) + static_cast<unsigned>(s);
                if (limbs_for_bits((sF > ts ? sF : ts) + 1) > X.w) return false;
            }
            for (size_t i = 0; i < m; i++) sub_shifted(X.coef(i), X.w, t.coef(i), t.w, static_cast<unsigned>(s));
        }
    }
    // Declassified: the reduced size sizes the next level.
    F.bits = G.bits = declassify(poly_size(F, &G));
    arena.release(mark);
    return true;
}

}  // namespace kv::ntru
