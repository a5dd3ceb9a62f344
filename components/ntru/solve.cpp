// NTRUSolve (Falcon specification v1.2, Algorithm 6, with the realisation of
// section 4.4.3): field norms of f and g down to degree 1, extended GCD there,
// then at each degree the lift F = F'(x^2) g(-x), G = G'(x^2) f(-x) followed by
// Reduce (Algorithm 7). Every integer operation is exact; floating point only
// chooses the Babai multipliers. Working memory comes from the caller's
// scratch. For the keys of Falcon and HAWK (solve_fixed) buffer sizes and
// round counts are fixed per level (sizes.h); for other inputs they follow
// the measured (declassified) coefficient sizes of each level, and
// scratch_bytes_any_input() bounds them for every int8 input.
#include <cstring>

#include "common/ct.h"
#include "common/mod31_tables.h"
#include "common/secure_zero.h"
#include "components/ntru/internal.h"
#include "components/ntru/ntru.h"
#include "components/ntru/sizes.h"

namespace kv::ntru {

namespace {

// dst[0..wd) <- x[0..wx) * c for 0 < c < 2^31 (signed x).
void mul_small_scalar(Limb *dst, size_t wd, const Limb *x, size_t wx, uint32_t c, Limb *tmp) {
    Limb s = big_abs(tmp, x, wx);
    Limb cl = c & kLimbMask;
    big_mul_unsigned(tmp + wx, tmp, wx, &cl, 1);
    for (size_t j = 0; j < wd; j++) dst[j] = 0;
    big_add_signed(dst, wd, tmp + wx, wx + 1 < wd ? wx + 1 : wd, s);
}

// Moves p (n coefficients of p.w limbs) to dst with w limbs each (w <= p.w
// and the values fit in w limbs, so truncation keeps them); dst <= p.d.
BigPoly compact(Limb *dst, const BigPoly &p, size_t w) {
    for (size_t i = 0; i < p.n; i++) std::memmove(dst + i * w, p.coef(i), w * sizeof(Limb));
    return BigPoly{dst, p.n, w, p.bits};
}

// Moves the two polynomials a, b (stored anywhere above dst) to dst,
// back to back, each with the fewest limbs its measured size needs; returns
// the end of the moved data. Moves go downwards (dst <= a.d, dst <= b.d and
// a lies below b).
Limb *compact_pair(Limb *dst, BigPoly &a, BigPoly &b) {
    size_t wa = limbs_for_bits(a.bits) < a.w ? limbs_for_bits(a.bits) : a.w;
    size_t wb = limbs_for_bits(b.bits) < b.w ? limbs_for_bits(b.bits) : b.w;
    a = compact(dst, a, wa);
    b = compact(dst + a.n * wa, b, wb);
    return dst + a.n * wa + b.n * wb;
}

// (fd, gd) <- level d of the field norm tower of (f, g): d field norms of the
// int8 inputs, recomputed whenever a level is needed (only the level being
// built and its parent are ever held). Placed at the arena's current mark;
// the arena ends just past them. Returns false when the arena is exhausted.
// p <- N(a) (n/2 coefficients, one limb each) for the int8 polynomial a of
// degree n, in single words modulo p1: N(a)(x^2) = a(x) a(-x), and the
// coefficients of N(a) stay below n 128^2 <= 2^24 < p1/2, so the residues
// give them exactly. Uses n words at p.
void norm_of_int8(Limb *p, const int8_t *a, unsigned logn) {
    const mod31::PrimeTables &P = mod31::PRIME1;
    const size_t n = size_t{1} << logn, h = n / 2;
    for (size_t i = 0; i < n; i++) p[i] = mod31::from_signed(a[i], P.p);
    mod31::ntt(p, logn, P.gm, P);
    // Slots 2j and 2j+1 hold a at two opposite roots, whose common square is
    // slot j of the half-size transform.
    for (size_t j = 0; j < h; j++) p[j] = mod31::mmul(mod31::mmul(p[2 * j], p[2 * j + 1], P), P.r2, P);
    mod31::intt(p, logn - 1, P.igm, P);
    mod31::mul_scalar(p, P.ninv[logn - 1], h, P);
    for (size_t j = 0; j < h; j++) p[j] = static_cast<Limb>(mod31::to_signed(p[j], P.p)) & kLimbMask;
}

// (fd, gd) <- level d of the field norm tower of (f, g): d field norms of the
// int8 inputs, recomputed whenever a level is needed (only the level being
// built and its parent are ever held); the first norm works in single words.
// Placed at the arena's current mark; the arena ends just past them. With
// fixed sizes (sz), every level takes its tabulated size and a larger
// coefficient makes it return kOverflow; without, the sizes are measured.
// Returns kLimit when the arena is exhausted.
[[nodiscard]] Status tower_level(BigPoly &fd, BigPoly &gd, unsigned logn, unsigned d, const int8_t *f,
                                 const int8_t *g, const FixedSizes *sz, Arena &arena) {
    const size_t n = size_t{1} << logn;
    unsigned j = 0;
    Limb over = 0;  // secret: some coefficient exceeds its fixed size
    if (d == 0) {
        fd = BigPoly{arena.take<Limb>(n), n, 1, 7};
        gd = BigPoly{arena.take<Limb>(n), n, 1, 7};
        if (fd.d == nullptr || gd.d == nullptr) return Status::kLimit;
        for (size_t i = 0; i < n; i++) {
            fd.d[i] = static_cast<Limb>(static_cast<int32_t>(f[i])) & kLimbMask;
            gd.d[i] = static_cast<Limb>(static_cast<int32_t>(g[i])) & kLimbMask;
        }
    } else {
        const size_t h = n / 2;
        fd = BigPoly{arena.take<Limb>(n), h, 1, 0};
        if (fd.d == nullptr) return Status::kLimit;
        norm_of_int8(fd.d, f, logn);
        arena.release(arena.end_of(fd.d + h));
        gd = BigPoly{arena.take<Limb>(n), h, 1, 0};
        if (gd.d == nullptr) return Status::kLimit;
        norm_of_int8(gd.d, g, logn);
        arena.release(arena.end_of(gd.d + h));
        j = 1;
        if (sz != nullptr) {
            fd.bits = gd.bits = sz->fg[1];
            over |= ct::mask_lt32(sz->fg[1], poly_size(fd, &gd));
        } else {
            // Declassified: the coefficient sizes of each level size the next
            // one's buffers and loops (inputs other than the schemes' keys).
            fd.bits = declassify(poly_size(fd, nullptr));
            gd.bits = declassify(poly_size(gd, nullptr));
        }
    }
    Limb *base = fd.d;
    for (; j < d; j++) {
        const size_t m = n >> j;
        const unsigned bf = 2 * fd.bits + log2_exact(m) + 1, bg = 2 * gd.bits + log2_exact(m) + 1;
        BigPoly nf{arena.take<Limb>(m / 2 * limbs_for_bits(bf)), m / 2, limbs_for_bits(bf), bf};
        BigPoly ng{arena.take<Limb>(m / 2 * limbs_for_bits(bg)), m / 2, limbs_for_bits(bg), bg};
        if (nf.d == nullptr || ng.d == nullptr) return Status::kLimit;
        if (!field_norm(nf, fd, arena) || !field_norm(ng, gd, arena)) return Status::kLimit;
        if (sz != nullptr) {
            nf.bits = ng.bits = sz->fg[j + 1];
            over |= ct::mask_lt32(sz->fg[j + 1], poly_size(nf, &ng));
        } else {
            // Declassified (inputs other than the schemes' keys): the size of
            // N(f) sizes the next level; it reveals roughly log2 of the field
            // norm's largest coefficient.
            nf.bits = declassify(poly_size(nf, nullptr));
            ng.bits = declassify(poly_size(ng, nullptr));
        }
        arena.release(arena.end_of(compact_pair(base, nf, ng)));
        fd = nf;
        gd = ng;
    }
    // Declassified failure decision (key generation draws again): the tower
    // exceeds the fixed sizes.
    if (declassify(over != 0)) return Status::kOverflow;
    return Status::kOk;
}

Status solve_inner(unsigned logn, const int8_t *f, const int8_t *g, uint32_t c, int32_t bound, const Output &out,
                   bool word_top, Arena &arena) {
    size_t n = size_t{1} << logn;
    // Layout (bottom up): the solution (F', G') of the level
    // below, then the level being solved: its (f_d, g_d), recomputed from
    // (f, g), and the working area of the lift and Reduce. No level of the
    // norm tower is kept beyond its use.

    // Bottom: x*u - y*v = 1 with x = N(f), y = N(g) at degree 1; then
    // (F, G) = (v c, u c).
    BigPoly x, y;
    if (tower_level(x, y, logn, logn, f, g, nullptr, arena) != Status::kOk) return Status::kLimit;
    unsigned xy = x.bits > y.bits ? x.bits : y.bits;
    size_t xw = x.w > y.w ? x.w : y.w;
    size_t uw = limbs_for_bits(xy + 2);
    size_t wout = limbs_for_bits(xy + 2 + 32);
    BigPoly Fp{arena.take<Limb>(wout), 1, wout, xy + 2 + 32};
    BigPoly Gp{arena.take<Limb>(wout), 1, wout, xy + 2 + 32};
    Limb *xx = arena.take<Limb>(xw), *yy = arena.take<Limb>(xw);
    Limb *u = arena.take<Limb>(uw), *v = arena.take<Limb>(uw), *tmp = arena.take<Limb>(2 * uw + 2);
    if (Fp.d == nullptr || Gp.d == nullptr || xx == nullptr || yy == nullptr || u == nullptr || v == nullptr ||
        tmp == nullptr)
        return Status::kLimit;
    big_set(xx, xw, x.d, x.w);
    big_set(yy, xw, y.d, y.w);
    Status st = xgcd(u, v, uw, xx, yy, xw, xy, arena);
    if (st != Status::kOk) return st;
    mul_small_scalar(Fp.d, wout, v, uw, c, tmp);
    mul_small_scalar(Gp.d, wout, u, uw, c, tmp);
    // F', G' go down over the norms, with their measured size (declassified,
    // like every level's size: it sizes the next level).
    Fp.bits = Gp.bits = declassify(poly_size(Fp, &Gp));
    arena.release(arena.end_of(compact_pair(x.d, Fp, Gp)));

    // Ascent.
    for (unsigned d = logn; d-- > 0;) {
        size_t m = n >> d;
        // The top level in single words when F', G' fit them (always for keys).
        if (d == 0 && word_top && Fp.bits <= 30) {
            Limb *end = compact_pair(Fp.d, Fp, Gp);
            arena.release(arena.end_of(end));
            return solve_top(Fp, Gp, f, g, logn, c, bound, out, 0, arena);
        }
        BigPoly fd, gd;
        if (tower_level(fd, gd, logn, d, f, g, nullptr, arena) != Status::kOk) return Status::kLimit;
        if (d == 1 && word_top && m >= 8 && Fp.bits <= 30) {
            // The lift and first round in single words; F', G' and the
            // dead scratch below F, G are then squeezed out.
            BigPoly Fw, Gw;
            Limb *end = compact_pair(Fp.d, Fp, Gp);
            arena.release(arena.end_of(end));
            BigPoly f1 = fd, g1 = gd;
            Limb *lo = Fp.d;
            std::memmove(end, fd.d, static_cast<size_t>(gd.d + m - fd.d) * sizeof(Limb));
            g1.d = end + (gd.d - fd.d);
            f1.d = end;
            arena.release(arena.end_of(g1.d + m));
            if (!lift_reduce_words(Fw, Gw, Fp, Gp, f1, g1, false, arena)) return Status::kLimit;
            // Layout now: F', G' | f, g | k (dead) | F, G.
            std::memmove(lo, f1.d, static_cast<size_t>(g1.d + m - f1.d) * sizeof(Limb));
            g1.d = lo + (g1.d - f1.d);
            f1.d = lo;
            std::memmove(g1.d + m, Fw.d, 2 * m * sizeof(Limb));
            Fw.d = g1.d + m;
            Gw.d = Fw.d + m;
            arena.release(arena.end_of(Gw.d + m));
            if (!reduce(Fw, Gw, f1, g1, arena)) return Status::kLimit;
            unsigned sf1 = f1.bits > g1.bits ? f1.bits : g1.bits;
            if (Fw.bits > sf1 + kSlackBits) return Status::kLimit;  // sizes are declassified
            size_t w1 = limbs_for_bits(Fw.bits);
            Fp = compact(lo, Fw, w1);
            Gp = compact(lo + m * w1, Gw, w1);
            arena.release(arena.end_of(lo + 2 * m * w1));
            continue;
        }
        unsigned bu1 = product_bits(Fp.bits, gd.bits, m / 2), bu2 = product_bits(Gp.bits, fd.bits, m / 2);
        unsigned bu = bu1 > bu2 ? bu1 : bu2;
        size_t wU = limbs_for_bits(bu + log2_exact(m) + 4);  // room for Reduce's k*f terms
        BigPoly Fu{arena.take<Limb>(m * wU), m, wU, bu};
        BigPoly Gu{arena.take<Limb>(m * wU), m, wU, bu};
        if (Fu.d == nullptr || Gu.d == nullptr) return Status::kLimit;
        if (!lift(Fu, Fp, gd, arena) || !lift(Gu, Gp, fd, arena)) return Status::kLimit;
        // F', G' are dead: (f_d, g_d) and the unreduced (F, G) move down over them.
        Limb *lo = Fp.d;
        size_t shift = static_cast<size_t>(fd.d - lo);
        std::memmove(lo, fd.d, static_cast<size_t>(Gu.d + m * wU - fd.d) * sizeof(Limb));
        gd.d -= shift;
        Fu.d -= shift;
        Gu.d -= shift;
        fd.d = lo;
        arena.release(arena.end_of(Gu.d + m * wU));
        if (!reduce(Fu, Gu, fd, gd, arena)) return Status::kLimit;
        unsigned sf = fd.bits > gd.bits ? fd.bits : gd.bits;
        if (Fu.bits > sf + kSlackBits) return Status::kLimit;  // sizes are declassified
        size_t w = limbs_for_bits(Fu.bits);
        // The next level needs only this solution: it goes where F' was.
        Limb *dst = lo;
        Fp = compact(dst, Fu, w);
        Gp = compact(dst + m * w, Gu, w);
        arena.release(arena.end_of(dst + 2 * m * w));
    }

    // Degree n: F, G must fit the caller's bound. Fp.bits is public; the
    // coefficients are then checked without branches.
    if (Fp.bits > 16) return Status::kOverBound;
    Limb over = 0;
    Limb lim = static_cast<Limb>(bound);
    for (size_t i = 0; i < n; i++) {
        int32_t a = static_cast<int32_t>(Fp.d[i * Fp.w] << 1) >> 1;
        int32_t b = static_cast<int32_t>(Gp.d[i * Gp.w] << 1) >> 1;
        Limb ma = static_cast<Limb>((a ^ (a >> 31)) - (a >> 31));
        Limb mb = static_cast<Limb>((b ^ (b >> 31)) - (b >> 31));
        over |= ct::mask_lt32(lim, ma) | ct::mask_lt32(lim, mb);
    }
    // Declassified rejection decision: the solution exceeds the bound.
    if (declassify(over != 0)) return Status::kOverBound;
    for (size_t i = 0; i < n; i++) {
        out.put(i, static_cast<int32_t>(Fp.d[i * Fp.w] << 1) >> 1, static_cast<int32_t>(Gp.d[i * Gp.w] << 1) >> 1);
    }
    return Status::kOk;
}

// solve_inner() for the keys of Falcon and HAWK (logn >= 3): every buffer,
// loop bound and round count follows the fixed sizes sz, so nothing derived
// from f and g steers it; only failure verdicts are declassified (no
// solution, a size beyond the table, the bound on F, G), each followed by a
// new draw of f and g in key generation.
Status solve_fixed(unsigned logn, const int8_t *f, const int8_t *g, uint32_t c, int32_t bound, const Output &out,
                   const FixedSizes &sz, Arena &arena) {
    const size_t n = size_t{1} << logn;
    // Bottom: x*u - y*v = 1 with x = N(f), y = N(g) at degree 1; then
    // (F, G) = (v c, u c). |u|, |v| < x + y < 2^(xy + 1), so |F|, |G| <
    // 2^(xy + 1 + bits of c).
    BigPoly x, y;
    Status st = tower_level(x, y, logn, logn, f, g, &sz, arena);
    if (st != Status::kOk) return st;
    const unsigned xy = sz.fg[logn];
    const size_t xw = x.w;
    const size_t uw = limbs_for_bits(xy + 2);
    unsigned cbits = 0;
    while ((c >> cbits) != 0) cbits++;  // public
    const unsigned fbits = xy + 2 + cbits;
    const size_t wout = limbs_for_bits(fbits);
    BigPoly Fp{arena.take<Limb>(wout), 1, wout, fbits};
    BigPoly Gp{arena.take<Limb>(wout), 1, wout, fbits};
    Limb *u = arena.take<Limb>(uw), *v = arena.take<Limb>(uw), *tmp = arena.take<Limb>(2 * uw + 2);
    if (Fp.d == nullptr || Gp.d == nullptr || u == nullptr || v == nullptr || tmp == nullptr) return Status::kLimit;
    st = xgcd(u, v, uw, x.d, y.d, xw, xy, arena);
    if (st != Status::kOk) return st;
    mul_small_scalar(Fp.d, wout, v, uw, c, tmp);
    mul_small_scalar(Gp.d, wout, u, uw, c, tmp);
    arena.release(arena.end_of(compact_pair(x.d, Fp, Gp)));

    Limb over = 0;  // secret: a reduced F, G exceeds its fixed size
    for (unsigned d = logn; d-- > 1;) {
        const size_t m = n >> d;
        BigPoly fd, gd;
        st = tower_level(fd, gd, logn, d, f, g, &sz, arena);
        if (st != Status::kOk) return st;
        if (d == 1) {
            // The lift and the one round of Reduce at the fixed scale 1, in
            // single words (F', G' below 2^30, checked at depth 2).
            BigPoly Fw, Gw;
            Limb *end = compact_pair(Fp.d, Fp, Gp);
            arena.release(arena.end_of(end));
            BigPoly f1 = fd, g1 = gd;
            std::memmove(end, fd.d, static_cast<size_t>(gd.d + m - fd.d) * sizeof(Limb));
            g1.d = end + (gd.d - fd.d);
            f1.d = end;
            arena.release(arena.end_of(g1.d + m));
            if (!lift_reduce_words(Fw, Gw, Fp, Gp, f1, g1, true, arena)) return Status::kOverflow;
            // F, G (one word each) go where F' was.
            Limb *lo = Fp.d;
            std::memmove(lo, Fw.d, 2 * m * sizeof(Limb));
            Fp = BigPoly{lo, m, 1, 30};
            Gp = BigPoly{lo + m, m, 1, 30};
            arena.release(arena.end_of(lo + 2 * m));
            break;
        }
        const unsigned bu1 = product_bits(Fp.bits, gd.bits, m / 2), bu2 = product_bits(Gp.bits, fd.bits, m / 2);
        const unsigned bu = bu1 > bu2 ? bu1 : bu2;
        const size_t wU = limbs_for_bits(bu + log2_exact(m) + 4);  // room for Reduce's k*f terms
        BigPoly Fu{arena.take<Limb>(m * wU), m, wU, bu};
        BigPoly Gu{arena.take<Limb>(m * wU), m, wU, bu};
        if (Fu.d == nullptr || Gu.d == nullptr) return Status::kLimit;
        if (!lift(Fu, Fp, gd, arena) || !lift(Gu, Gp, fd, arena)) return Status::kLimit;
        Limb *lo = Fp.d;
        const size_t shift = static_cast<size_t>(fd.d - lo);
        std::memmove(lo, fd.d, static_cast<size_t>(Gu.d + m * wU - fd.d) * sizeof(Limb));
        gd.d -= shift;
        Fu.d -= shift;
        Gu.d -= shift;
        fd.d = lo;
        arena.release(arena.end_of(Gu.d + m * wU));
        if (!reduce_fixed(Fu, Gu, fd, gd, sz.rounds[d], arena)) return Status::kOverflow;
        // The reduced size: the table's with its slack, and one word below
        // depth 2 (for the single-word level above).
        unsigned target = sz.fg[d] + kFixedSlackBits;
        if (d == 2 && target > 30) target = 30;
        over |= ct::mask_lt32(target, poly_size(Fu, &Gu));
        const size_t w = limbs_for_bits(target);
        Fp = compact(lo, Fu, w);
        Gp = compact(lo + m * w, Gu, w);
        Fp.bits = Gp.bits = target;
        arena.release(arena.end_of(lo + 2 * m * w));
    }
    // Declassified failure decision (key generation draws again): a reduced
    // F, G beyond its fixed size.
    if (declassify(over != 0)) return Status::kOverflow;
    // The top level: the lifted round, then a round that must find k = 0.
    Limb *end = compact_pair(Fp.d, Fp, Gp);
    arena.release(arena.end_of(end));
    return solve_top(Fp, Gp, f, g, logn, c, bound, out, 2, arena);
}

// solve_status() for either output type.
Status solve_to(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, const Output &out,
                uint8_t *scratch, size_t scratch_len) {
    if (logn < 1 || logn > kMaxLogn || c < 1 || bound < 0 || bound > 32767) return Status::kLimit;
    if (out.F8 != nullptr && bound > 127) return Status::kLimit;
    Arena arena(scratch, scratch_len);
    if (const FixedSizes *sz = fixed_sizes(logn, c)) {
        // The keys of Falcon and HAWK: fixed sizes, no second attempt.
        Status st = solve_fixed(logn, f, g, static_cast<uint32_t>(c), bound, out, *sz, arena);
        secure_zero(arena.base(), arena.peak());
        return st;
    }
    Status st = solve_inner(logn, f, g, static_cast<uint32_t>(c), bound, out, true, arena);
    if (st == Status::kLimit) {
        // A size limit of the single-word top level (never met by the
        // schemes' keys): the whole solve again, with big integers at the top
        // too (which needs the larger scratch of scratch_bytes_any_input()).
        Arena again(scratch, scratch_len);
        st = solve_inner(logn, f, g, static_cast<uint32_t>(c), bound, out, false, again);
        if (again.peak() > arena.peak()) {
            secure_zero(again.base(), again.peak());
            return st;
        }
    }
    secure_zero(arena.base(), arena.peak());
    return st;
}

}  // namespace

Status solve_status(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int16_t *F, int16_t *G,
                    uint8_t *scratch, size_t scratch_len) {
    return solve_to(logn, f, g, c, bound, Output{F, G, nullptr, nullptr}, scratch, scratch_len);
}

Status solve_status_top(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int16_t *F,
                        int16_t *G, bool word_top, uint8_t *scratch, size_t scratch_len) {
    if (logn < 1 || logn > kMaxLogn || c < 1 || bound < 0 || bound > 32767) return Status::kLimit;
    Arena arena(scratch, scratch_len);
    Status st = solve_inner(logn, f, g, static_cast<uint32_t>(c), bound, Output{F, G, nullptr, nullptr}, word_top,
                            arena);
    secure_zero(arena.base(), arena.peak());
    return st;
}

bool solve(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int16_t *F, int16_t *G,
           uint8_t *scratch, size_t scratch_len) {
    return solve_status(logn, f, g, c, bound, F, G, scratch, scratch_len) == Status::kOk;
}

bool solve(unsigned logn, const int8_t *f, const int8_t *g, int32_t c, int32_t bound, int8_t *F, int8_t *G,
           uint8_t *scratch, size_t scratch_len) {
    return solve_to(logn, f, g, c, bound, Output{nullptr, nullptr, F, G}, scratch, scratch_len) == Status::kOk;
}

}  // namespace kv::ntru
