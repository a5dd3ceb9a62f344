// Extended GCD of the degree-1 field norms (Falcon specification v1.2,
// Algorithm 6 line 2, realised with the binary GCD of section 4.4.3): values
// a, b with a = x*ua (mod y), a = -y*va (mod x) and likewise for b; steps are
// grouped 31 at a time on 64-bit approximations (31 low bits, 33 top bits) and
// the resulting 2x2 factors are applied to the big values. The number of
// groups depends only on the public size of x and y, so the sequence of
// operations does not depend on their values.
#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

inline uint64_t mask64(uint64_t bit) { return 0 - bit; }

// d[0..w) <- (a*fa + b*fb) / 2^31 for unsigned a, b (w limbs, < 2^(31w-1)),
// |fa| + |fb| <= 2^31, when the division is exact. Returns the sign mask.
Limb lin_shift(Limb *d, const Limb *a, const Limb *b, size_t w, int64_t fa, int64_t fb) {
    int64_t cc = 0;
    for (size_t j = 0; j < w; j++) {
        int64_t z = static_cast<int64_t>(a[j]) * fa + static_cast<int64_t>(b[j]) * fb + cc;
        if (j > 0) d[j - 1] = static_cast<Limb>(z) & kLimbMask;
        cc = z >> 31;
    }
    d[w - 1] = static_cast<Limb>(cc) & kLimbMask;
    return big_sign(d, w);
}

// x[0..w) <- |x| when neg (a mask), unchanged otherwise.
void cond_negate(Limb *x, size_t w, Limb neg) {
    Limb cc = neg & 1;
    for (size_t j = 0; j < w; j++) {
        Limb t = ((x[j] ^ neg) & kLimbMask) + cc;
        x[j] = t & kLimbMask;
        cc = t >> 31;
    }
}

// d[0..w) <- (a*fa + b*fb) / 2^31 mod p, with 0 <= a, b < p, p odd, pinv =
// -1/p mod 2^31, tmp of w+1 limbs. Result in [0, p).
void lin_mod(Limb *d, const Limb *a, const Limb *b, size_t w, int64_t fa, int64_t fb, const Limb *p, Limb pinv,
             Limb *tmp) {
    int64_t cc = 0;
    for (size_t j = 0; j < w; j++) {
        int64_t z = static_cast<int64_t>(a[j]) * fa + static_cast<int64_t>(b[j]) * fb + cc;
        tmp[j] = static_cast<Limb>(z) & kLimbMask;
        cc = z >> 31;
    }
    tmp[w] = static_cast<Limb>(cc) & kLimbMask;
    // Add k*p so that the low limb vanishes, then drop it.
    uint64_t k = static_cast<uint64_t>((tmp[0] * pinv) & kLimbMask);
    uint64_t c2 = 0;
    for (size_t j = 0; j <= w; j++) {
        uint64_t pj = j < w ? p[j] : 0;
        uint64_t z = static_cast<uint64_t>(tmp[j]) + k * pj + c2;
        if (j > 0) d[j - 1] = static_cast<Limb>(z) & kLimbMask;
        c2 = z >> 31;
    }
    // d is in (-p, 2p): add p if negative, then subtract p if still >= p.
    Limb neg = big_sign(d, w);
    Limb c = 0;
    for (size_t j = 0; j < w; j++) {
        Limb t = d[j] + (p[j] & neg) + c;
        d[j] = t & kLimbMask;
        c = t >> 31;
    }
    c = 1;
    for (size_t j = 0; j < w; j++) {
        Limb t = d[j] + (~p[j] & kLimbMask) + c;
        tmp[j] = t & kLimbMask;
        c = t >> 31;
    }
    Limb below = big_sign(tmp, w);
    for (size_t j = 0; j < w; j++) d[j] = ct::select32(below, d[j], tmp[j]);
}

// acc[0..w) -= x[0..w) where sel is all-ones; unchanged where it is zero.
void cond_sub(Limb *acc, const Limb *x, size_t w, Limb sel) {
    Limb c = sel & 1;
    for (size_t j = 0; j < w; j++) {
        Limb t = acc[j] + ((x[j] ^ sel) & sel & kLimbMask) + c;
        acc[j] = t & kLimbMask;
        c = t >> 31;
    }
}

// 64-bit approximation of a: its 31 low bits and the 33 bits below bit nn.
uint64_t approx(const Limb *a, size_t w, uint32_t nn) {
    uint32_t pos = nn - 33;
    uint32_t q = pos / kLimbBits, r = pos % kLimbBits;
    uint64_t l0 = 0, l1 = 0, l2 = 0;
    for (size_t j = 0; j < w; j++) {
        uint32_t jj = static_cast<uint32_t>(j);
        l0 |= a[j] & ct::mask_eq32(jj, q);
        l1 |= a[j] & ct::mask_eq32(jj, q + 1);
        l2 |= a[j] & ct::mask_eq32(jj, q + 2);
    }
    uint64_t top = ((l0 >> r) | (l1 << (31 - r)) | (l2 << (62 - r))) & ((uint64_t{1} << 33) - 1);
    return (top << 31) | a[0];
}

}  // namespace

Status xgcd(Limb *u, Limb *v, size_t uw, const Limb *x, const Limb *y, size_t xw, unsigned xy_bits, Arena &arena) {
    size_t W = (xy_bits + 1) / kLimbBits + 2;
    size_t mark = arena.mark();
    Limb *X = arena.take<Limb>(W), *Y = arena.take<Limb>(W);
    Limb *a = arena.take<Limb>(W), *b = arena.take<Limb>(W);
    Limb *ua = arena.take<Limb>(W), *ub = arena.take<Limb>(W);
    Limb *va = arena.take<Limb>(W), *vb = arena.take<Limb>(W);
    Limb *t0 = arena.take<Limb>(W + 1), *t1 = arena.take<Limb>(W + 1), *t2 = arena.take<Limb>(W + 1);
    if (X == nullptr || Y == nullptr || a == nullptr || b == nullptr || ua == nullptr || ub == nullptr ||
        va == nullptr || vb == nullptr || t0 == nullptr || t1 == nullptr || t2 == nullptr)
        return Status::kLimit;
    big_set(X, W, x, xw);
    big_set(Y, W, y, xw);
    // Make both odd: an even one is replaced by x + y (then fixed up at the end).
    Limb xe = (X[0] & 1) - 1, ye = (Y[0] & 1) - 1;  // all-ones when even
    // Declassified rejection decision: both norms even means gcd >= 2.
    if (declassify((xe & ye) != 0)) return Status::kNoSolution;
    for (size_t j = 0; j < W; j++) t0[j] = 0;
    big_add_twos(t0, W, X, W, 0);
    big_add_twos(t0, W, Y, W, 0);  // t0 = x + y
    for (size_t j = 0; j < W; j++) {
        X[j] = ct::select32(xe, t0[j], X[j]);
        Y[j] = ct::select32(ye, t0[j], Y[j]);
    }
    // Montgomery constants -1/X, -1/Y mod 2^31.
    auto ninv = [](Limb p0) {
        uint32_t iv = p0;
        for (int i = 0; i < 5; i++) iv *= 2u - p0 * iv;
        return (0u - iv) & kLimbMask;
    };
    Limb xinv = ninv(X[0]), yinv = ninv(Y[0]);
    for (size_t j = 0; j < W; j++) {
        a[j] = X[j];
        b[j] = Y[j];
        ua[j] = 0;
        ub[j] = 0;
        va[j] = 0;
        vb[j] = X[j];
    }
    ua[0] = 1;
    vb[0] -= 1;  // X odd: no borrow

    unsigned steps = 2 * (xy_bits + 1) + 62;
    unsigned groups = (steps + 30) / 31;
    for (unsigned it = 0; it < groups; it++) {
        for (size_t j = 0; j < W; j++) t0[j] = a[j] | b[j];
        uint32_t len = big_bitlen(t0, W);
        uint32_t nn = ct::select32(ct::mask_lt32(len, 64), 64, len);
        uint64_t A = approx(a, W, nn), B = approx(b, W, nn);
        uint64_t f0 = 1, g0 = 0, f1 = 0, g1 = 1;  // two's complement factors
        for (int i = 0; i < 31; i++) {
            uint64_t aodd = mask64(A & 1);
            uint64_t diff = A - B;
            uint64_t lt = mask64(((~A & B) | (~(A ^ B) & diff)) >> 63);
            uint64_t sw = aodd & lt;
            uint64_t tx = (A ^ B) & sw;
            A ^= tx;
            B ^= tx;
            tx = (f0 ^ f1) & sw;
            f0 ^= tx;
            f1 ^= tx;
            tx = (g0 ^ g1) & sw;
            g0 ^= tx;
            g1 ^= tx;
            A -= B & aodd;
            f0 -= f1 & aodd;
            g0 -= g1 & aodd;
            A >>= 1;
            f1 <<= 1;
            g1 <<= 1;
        }
        int64_t F0 = static_cast<int64_t>(f0), G0 = static_cast<int64_t>(g0);
        int64_t F1 = static_cast<int64_t>(f1), G1 = static_cast<int64_t>(g1);
        Limb na = lin_shift(t1, a, b, W, F0, G0);
        Limb nb = lin_shift(t2, a, b, W, F1, G1);
        cond_negate(t1, W, na);
        cond_negate(t2, W, nb);
        int64_t sa = static_cast<int64_t>(static_cast<int32_t>(na));  // 0 or -1
        int64_t sb = static_cast<int64_t>(static_cast<int32_t>(nb));
        F0 = (F0 ^ sa) - sa;
        G0 = (G0 ^ sa) - sa;
        F1 = (F1 ^ sb) - sb;
        G1 = (G1 ^ sb) - sb;
        for (size_t j = 0; j < W; j++) {
            a[j] = t1[j];
            b[j] = t2[j];
        }
        lin_mod(t1, ua, ub, W, F0, G0, Y, yinv, t0);
        lin_mod(t2, ua, ub, W, F1, G1, Y, yinv, t0);
        for (size_t j = 0; j < W; j++) {
            ua[j] = t1[j];
            ub[j] = t2[j];
        }
        lin_mod(t1, va, vb, W, F0, G0, X, xinv, t0);
        lin_mod(t2, va, vb, W, F1, G1, X, xinv, t0);
        for (size_t j = 0; j < W; j++) {
            va[j] = t1[j];
            vb[j] = t2[j];
        }
    }
    // Now b = gcd(X, Y) and a = 0 when the groups sufficed.
    Limb bad = b[0] ^ 1;
    for (size_t j = 0; j < W; j++) bad |= a[j] | (j > 0 ? b[j] : 0);
    // Declassified rejection decision: gcd != 1 (no solution).
    if (declassify(bad != 0)) {
        arena.release(mark);
        return Status::kNoSolution;
    }
    // X*ub - Y*vb = 1 modulo X*Y, and lies in (-XY, XY): it is 1 or 1 - XY;
    // the low limb tells (XY is odd, so it is not 0 mod 2^31).
    Limb low = (X[0] * ub[0] - Y[0] * vb[0]) & kLimbMask;
    Limb fix = ct::mask_nonzero32(low ^ 1);
    Limb c = 0;
    for (size_t j = 0; j < W; j++) {
        Limb t = ub[j] + (Y[j] & fix) + c;
        ub[j] = t & kLimbMask;
        c = t >> 31;
    }
    // Undo the parity adjustment: with X = x + y, x*u - y*(v - u) = 1; with
    // Y = x + y, x*(u - v) - y*v = 1 (at most one of them applies).
    cond_sub(vb, ub, W, xe);
    cond_sub(ub, vb, W, ye);
    big_set(u, uw, ub, W);
    big_set(v, uw, vb, W);
    arena.release(mark);
    return Status::kOk;
}

}  // namespace kv::ntru
