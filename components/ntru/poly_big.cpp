// Exact products of big-integer polynomials modulo x^m+1, the field norm
// N(f) = f0^2 - x f1^2 and the lift F'(x^2) g(-x) of NTRUSolve (Falcon
// specification v1.2, eq. 3.25 and Algorithm 6).
#include "common/secure_zero.h"
#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

// ORs |x_i| (one's complement for negatives) of limbs [j0, j0+cnt) of every
// coefficient of p into acc (limbs beyond p.w are sign extension).
void or_block(Limb *acc, const BigPoly &p, size_t j0, size_t cnt) {
    for (size_t i = 0; i < p.n; i++) {
        const Limb *x = p.coef(i);
        Limb s = big_sign(x, p.w) & kLimbMask;
        size_t hi = j0 + cnt < p.w ? j0 + cnt : p.w;
        for (size_t j = j0; j < hi; j++) acc[j - j0] |= x[j] ^ s;
    }
}

}  // namespace

unsigned poly_size(const BigPoly &a, const BigPoly *b) {
    size_t w = a.w;
    if (b != nullptr && b->w > w) w = b->w;
    unsigned r = 0;
    constexpr size_t kBlock = 32;
    for (size_t j0 = 0; j0 < w; j0 += kBlock) {
        Limb acc[kBlock] = {};
        WipeOnExit wipe_acc(acc, sizeof acc);  // an OR of secret coefficient words
        size_t cnt = w - j0 < kBlock ? w - j0 : kBlock;
        or_block(acc, a, j0, cnt);
        if (b != nullptr) or_block(acc, *b, j0, cnt);
        for (size_t j = 0; j < cnt; j++) {
            Limb nz = ct::mask_nonzero32(acc[j]);
            r = ct::select32(nz, static_cast<Limb>(kLimbBits * (j0 + j) + bitlen31(acc[j])), r);
        }
    }
    return r;
}

namespace {

// Coefficients of at most 30 bits, and products whose sums stay below 2^62:
// plain 64-bit accumulation.
[[nodiscard]] bool mul_small(BigPoly &out, const BigPoly &a, const BigPoly &b, Arena &arena) {
    size_t m = a.n;
    size_t mark = arena.mark();
    int32_t *av = arena.take<int32_t>(m);
    int32_t *bv = arena.take<int32_t>(m);
    int64_t *acc = arena.take<int64_t>(2 * m);
    if (av == nullptr || bv == nullptr || acc == nullptr) return false;
    for (size_t i = 0; i < m; i++) {
        av[i] = static_cast<int32_t>(a.coef(i)[0] << 1) >> 1;
        bv[i] = static_cast<int32_t>(b.coef(i)[0] << 1) >> 1;
    }
    for (size_t k = 0; k < 2 * m; k++) acc[k] = 0;
    for (size_t i = 0; i < m; i++) {
        int64_t ai = av[i];
        int64_t *row = acc + i;
        for (size_t j = 0; j < m; j++) row[j] += ai * bv[j];
    }
    for (size_t k = 0; k < m; k++) big_set_i64(out.coef(k), out.w, acc[k] - acc[k + m]);
    arena.release(mark);
    return true;
}

// General case: schoolbook on magnitudes, signs applied as masks.
[[nodiscard]] bool mul_big(BigPoly &out, const BigPoly &a, const BigPoly &b, Arena &arena) {
    size_t m = a.n;
    size_t wa = limbs_for_bits(a.bits), wb = limbs_for_bits(b.bits);
    if (wa > a.w) wa = a.w;
    if (wb > b.w) wb = b.w;
    size_t wp = wa + wb < out.w ? wa + wb : out.w;
    size_t mark = arena.mark();
    Limb *am = arena.take<Limb>(m * a.w);
    Limb *bm = arena.take<Limb>(m * b.w);
    Limb *as = arena.take<Limb>(m);
    Limb *bs = arena.take<Limb>(m);
    Limb *p = arena.take<Limb>(wa + wb);
    if (am == nullptr || bm == nullptr || as == nullptr || bs == nullptr || p == nullptr) return false;
    for (size_t i = 0; i < m; i++) {
        as[i] = big_abs(am + i * a.w, a.coef(i), a.w);
        bs[i] = big_abs(bm + i * b.w, b.coef(i), b.w);
    }
    for (size_t k = 0; k < m * out.w; k++) out.d[k] = 0;
    for (size_t i = 0; i < m; i++) {
        for (size_t j = 0; j < m; j++) {
            size_t k = i + j;
            Limb wrap = k >= m ? ~Limb{0} : 0;  // x^m = -1: public index
            big_mul_unsigned(p, am + i * a.w, wa, bm + j * b.w, wb);
            big_add_signed(out.coef(k & (m - 1)), out.w, p, wp, as[i] ^ bs[j] ^ wrap);
        }
    }
    arena.release(mark);
    return true;
}

}  // namespace

bool poly_mul(BigPoly &out, const BigPoly &a, const BigPoly &b, Arena &arena) {
    size_t m = a.n;
    unsigned pb = product_bits(a.bits, b.bits, m);
    if (out.w < limbs_for_bits(pb)) return false;
    out.bits = pb;
    if (m >= 64 && rns_primes(pb) <= kMaxPrimes) return mul_rns(out, a, b, arena);
    if (a.bits <= 30 && b.bits <= 30 && a.bits + b.bits + log2_exact(m) <= 62) return mul_small(out, a, b, arena);
    return mul_big(out, a, b, arena);
}

namespace {

// dst (n/2 coefficients, same w) <- coefficients parity, parity+2, ... of src.
void gather(BigPoly &dst, const BigPoly &src, size_t parity) {
    for (size_t i = 0; i < dst.n; i++) big_set(dst.coef(i), dst.w, src.coef(2 * i + parity), src.w);
}

}  // namespace

bool field_norm(BigPoly &out, const BigPoly &f, Arena &arena) {
    size_t h = f.n / 2;
    size_t mark = arena.mark();
    unsigned sb = product_bits(f.bits, f.bits, h);
    size_t sw = limbs_for_bits(sb);
    BigPoly f0{arena.take<Limb>(h * f.w), h, f.w, f.bits};
    BigPoly f1{arena.take<Limb>(h * f.w), h, f.w, f.bits};
    BigPoly s0{arena.take<Limb>(h * sw), h, sw, sb};
    BigPoly s1{arena.take<Limb>(h * sw), h, sw, sb};
    if (f0.d == nullptr || f1.d == nullptr || s0.d == nullptr || s1.d == nullptr) return false;
    if (out.w < limbs_for_bits(sb + 1)) return false;
    gather(f0, f, 0);
    gather(f1, f, 1);
    if (!poly_mul(s0, f0, f0, arena) || !poly_mul(s1, f1, f1, arena)) return false;
    // f0^2 - x f1^2 with x * x^(h-1) = -1.
    for (size_t k = 0; k < h; k++) {
        big_set(out.coef(k), out.w, s0.coef(k), sw);
        Limb neg = k == 0 ? 0 : ~Limb{0};
        big_add_twos(out.coef(k), out.w, s1.coef((k + h - 1) & (h - 1)), sw, neg);
    }
    arena.release(mark);
    out.bits = sb + 1;  // a bound; the caller measures or checks the size
    return true;
}

bool lift(BigPoly &out, const BigPoly &Fp, const BigPoly &g, Arena &arena) {
    size_t h = Fp.n;
    size_t mark = arena.mark();
    unsigned pb = product_bits(Fp.bits, g.bits, h);
    size_t pw = limbs_for_bits(pb);
    BigPoly g0{arena.take<Limb>(h * g.w), h, g.w, g.bits};
    BigPoly g1{arena.take<Limb>(h * g.w), h, g.w, g.bits};
    BigPoly p0{arena.take<Limb>(h * pw), h, pw, pb};
    BigPoly p1{arena.take<Limb>(h * pw), h, pw, pb};
    if (g0.d == nullptr || g1.d == nullptr || p0.d == nullptr || p1.d == nullptr) return false;
    if (out.w < pw) return false;
    gather(g0, g, 0);
    gather(g1, g, 1);
    // g(-x) = g0(x^2) - x g1(x^2), so Fp(x^2) g(-x) = (Fp g0)(x^2) - x (Fp g1)(x^2).
    if (!poly_mul(p0, Fp, g0, arena) || !poly_mul(p1, Fp, g1, arena)) return false;
    for (size_t k = 0; k < h; k++) {
        big_set(out.coef(2 * k), out.w, p0.coef(k), pw);
        for (size_t j = 0; j < out.w; j++) out.coef(2 * k + 1)[j] = 0;
        big_add_twos(out.coef(2 * k + 1), out.w, p1.coef(k), pw, ~Limb{0});
    }
    out.bits = pb;
    arena.release(mark);
    return true;
}

}  // namespace kv::ntru
