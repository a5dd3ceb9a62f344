// The group of edwards25519, -x^2 + y^2 = 1 + d x^2 y^2 over GF(2^255 - 19)
// (RFC 8032 section 5.1), in the coordinate systems of Hisil, Wong, Carter
// and Dawson, "Twisted Edwards curves revisited" (2008), as used in RFC 8032
// section 5.1.4:
//   ge_p2      projective (X : Y : Z),           x = X/Z, y = Y/Z
//   ge_p3      extended   (X : Y : Z : T),       also xy = T/Z
//   ge_p1p1    completed  ((X : Z), (Y : T)),    x = X/Z, y = Y/T
//   ge_cached  (Y + X, Y - X, Z, 2 d T)          addend of a general addition
//   ge_precomp (y + x, y - x, 2 d x y), Z = 1    affine addend (tables)
// The group law is written once over the field representation (templates on
// Fe: fe, five 51-bit limbs, on the portable path; fe64, four 64-bit limbs,
// on the BMI2/ADX path, native/x86_64/fe64.h), whose operations share their
// names; ge_p2 etc. are the portable instances. Plus the component's named
// operations on points and encodings, each a dispatcher between a portable
// and an x86-64 twin (native/x86_64/kernels.h).
#pragma once
#include <cstdint>

#include "components/ed25519/fe.h"

namespace kv::ed25519 {

// d, 2 d and sqrt(-1) as fe constants: kD, kD2, kSqrtM1.
#include "components/ed25519/constants.inc"

template <class Fe> struct GeP2 { Fe X, Y, Z; };
template <class Fe> struct GeP3 { Fe X, Y, Z, T; };
template <class Fe> struct GeP1P1 { Fe X, Y, Z, T; };
template <class Fe> struct GeCached { Fe YplusX, YminusX, Z, T2d; };
template <class Fe> struct GePrecomp { Fe yplusx, yminusx, xy2d; };

using ge_p2 = GeP2<fe>;
using ge_p3 = GeP3<fe>;
using ge_p1p1 = GeP1P1<fe>;
using ge_cached = GeCached<fe>;
using ge_precomp = GePrecomp<fe>;

// The curve constants in each representation.
template <class Fe> struct Curve;
template <> struct Curve<fe> {
    static constexpr const fe &d = kD;
    static constexpr const fe &d2 = kD2;
    static constexpr const fe &sqrtm1 = kSqrtM1;
};

// ---- named operations ------------------------------------------------------

// h = a B, a = a[0] + 256 a[1] + ... + 256^31 a[31] with a[31] <= 127, in
// constant time (ge_scalarmult_base.cpp).
void ge_scalarmult_base(ge_p3 *h, const uint8_t a[32]);

// r = a A + b B for 32-byte little-endian scalars a and b (any 256-bit
// values), in variable time: public inputs only (ge_double_scalarmult.cpp).
void ge_double_scalarmult_vartime(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]);

// Decodes the 32-byte encoding s (RFC 8032 section 5.1.3, with y taken mod p
// without a range check, and a zero x accepted with either sign bit) and
// stores the NEGATED point -A in *h. Returns 0, or -1 when no x exists (h is
// then unspecified). Variable time: public keys only (ge_frombytes.cpp).
[[nodiscard]] int ge_frombytes_negate_vartime(ge_p3 *h, const uint8_t s[32]);

// Canonical encoding (RFC 8032 section 5.1.2) of a point (ge_tobytes.cpp).
void ge_tobytes(uint8_t s[32], const ge_p2 *h);
void ge_p3_tobytes(uint8_t s[32], const ge_p3 *h);

// The portable twins of the operations above (the dispatchers choose
// between these and the x86-64 ones).
void ge_scalarmult_base_portable(ge_p3 *h, const uint8_t a[32]);
void ge_double_scalarmult_vartime_portable(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]);
[[nodiscard]] int ge_frombytes_negate_vartime_portable(ge_p3 *h, const uint8_t s[32]);
void ge_tobytes_portable(uint8_t s[32], const ge_p2 *h);

// ---- group law, shared by the operations above ----------------------------

template <class Fe> inline void ge_p2_0(GeP2<Fe> &h) { fe_0(h.X); fe_1(h.Y); fe_1(h.Z); }
template <class Fe> inline void ge_p3_0(GeP3<Fe> &h) { fe_0(h.X); fe_1(h.Y); fe_1(h.Z); fe_0(h.T); }
template <class Fe> inline void ge_precomp_0(GePrecomp<Fe> &h) { fe_1(h.yplusx); fe_1(h.yminusx); fe_0(h.xy2d); }

template <class Fe>
inline void ge_p1p1_to_p2(GeP2<Fe> &r, const GeP1P1<Fe> &p) {
    fe_mul(r.X, p.X, p.T);
    fe_mul(r.Y, p.Y, p.Z);
    fe_mul(r.Z, p.Z, p.T);
}

template <class Fe>
inline void ge_p1p1_to_p3(GeP3<Fe> &r, const GeP1P1<Fe> &p) {
    fe_mul(r.X, p.X, p.T);
    fe_mul(r.Y, p.Y, p.Z);
    fe_mul(r.Z, p.Z, p.T);
    fe_mul(r.T, p.X, p.Y);
}

template <class Fe> inline void ge_p3_to_p2(GeP2<Fe> &r, const GeP3<Fe> &p) { r.X = p.X; r.Y = p.Y; r.Z = p.Z; }

template <class Fe>
inline void ge_p3_to_cached(GeCached<Fe> &r, const GeP3<Fe> &p) {
    fe_add(r.YplusX, p.Y, p.X);
    fe_sub(r.YminusX, p.Y, p.X);
    r.Z = p.Z;
    fe_mul(r.T2d, p.T, Curve<Fe>::d2);
}

// r = 2 p (doubling for a = -1, RFC 8032 section 5.1.4):
//   A = X^2, B = Y^2, C = 2 Z^2, H = A + B, E = H - (X + Y)^2, G = A - B,
//   F = C + G; result (E : H), (G : F) in completed form.
template <class Fe>
inline void ge_p2_dbl(GeP1P1<Fe> &r, const GeP2<Fe> &p) {
    Fe a, b, c, s;
    fe_sq(a, p.X);
    fe_sq(b, p.Y);
    fe_sq2(c, p.Z);
    fe_add(s, p.X, p.Y);
    fe_sq(s, s);
    fe_add(r.Y, a, b);     // H
    fe_sub(r.X, r.Y, s);   // E
    fe_sub(r.Z, a, b);     // G
    fe_add(r.T, c, r.Z);   // F
}

template <class Fe>
inline void ge_p3_dbl(GeP1P1<Fe> &r, const GeP3<Fe> &p) {
    GeP2<Fe> q;
    ge_p3_to_p2(q, p);
    ge_p2_dbl(r, q);
}

// r = p + q and r = p - q with q cached (RFC 8032 section 5.1.4 addition):
//   A = (Y1 - X1)(Y2 - X2), B = (Y1 + X1)(Y2 + X2), C = T1 2d T2, D = 2 Z1 Z2,
//   E = B - A, F = D - C, G = D + C, H = B + A; result (E : F), (H : G)
//   stored as X = E, Y = H, Z = G, T = F. Subtraction swaps Y2 + X2 with
//   Y2 - X2 and negates 2d T2.
template <class Fe>
inline void ge_add(GeP1P1<Fe> &r, const GeP3<Fe> &p, const GeCached<Fe> &q) {
    Fe s, d, a, b, c, zz;
    fe_add(s, p.Y, p.X);
    fe_sub(d, p.Y, p.X);
    fe_mul(a, d, q.YminusX);
    fe_mul(b, s, q.YplusX);
    fe_mul(c, p.T, q.T2d);
    fe_mul(zz, p.Z, q.Z);
    fe_add(zz, zz, zz);
    fe_sub(r.X, b, a);
    fe_add(r.Y, b, a);
    fe_add(r.Z, zz, c);
    fe_sub(r.T, zz, c);
}

template <class Fe>
inline void ge_sub(GeP1P1<Fe> &r, const GeP3<Fe> &p, const GeCached<Fe> &q) {
    Fe s, d, a, b, c, zz;
    fe_add(s, p.Y, p.X);
    fe_sub(d, p.Y, p.X);
    fe_mul(a, d, q.YplusX);
    fe_mul(b, s, q.YminusX);
    fe_mul(c, p.T, q.T2d);
    fe_mul(zz, p.Z, q.Z);
    fe_add(zz, zz, zz);
    fe_sub(r.X, b, a);
    fe_add(r.Y, b, a);
    fe_sub(r.Z, zz, c);
    fe_add(r.T, zz, c);
}

// The same with an affine addend (Z2 = 1, so D = 2 Z1).
template <class Fe>
inline void ge_madd(GeP1P1<Fe> &r, const GeP3<Fe> &p, const GePrecomp<Fe> &q) {
    Fe s, d, a, b, c, zz;
    fe_add(s, p.Y, p.X);
    fe_sub(d, p.Y, p.X);
    fe_mul(a, d, q.yminusx);
    fe_mul(b, s, q.yplusx);
    fe_mul(c, p.T, q.xy2d);
    fe_add(zz, p.Z, p.Z);
    fe_sub(r.X, b, a);
    fe_add(r.Y, b, a);
    fe_add(r.Z, zz, c);
    fe_sub(r.T, zz, c);
}

template <class Fe>
inline void ge_msub(GeP1P1<Fe> &r, const GeP3<Fe> &p, const GePrecomp<Fe> &q) {
    Fe s, d, a, b, c, zz;
    fe_add(s, p.Y, p.X);
    fe_sub(d, p.Y, p.X);
    fe_mul(a, d, q.yplusx);
    fe_mul(b, s, q.yminusx);
    fe_mul(c, p.T, q.xy2d);
    fe_add(zz, p.Z, p.Z);
    fe_sub(r.X, b, a);
    fe_add(r.Y, b, a);
    fe_sub(r.Z, zz, c);
    fe_add(r.T, zz, c);
}

}  // namespace kv::ed25519
