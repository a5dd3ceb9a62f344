// The group of edwards25519, -x^2 + y^2 = 1 + d x^2 y^2 over GF(2^255 - 19)
// (RFC 8032 section 5.1), in the coordinate systems of Hisil, Wong, Carter
// and Dawson, "Twisted Edwards curves revisited" (2008), as used in RFC 8032
// section 5.1.4:
//   ge_p2      projective (X : Y : Z),           x = X/Z, y = Y/Z
//   ge_p3      extended   (X : Y : Z : T),       also xy = T/Z
//   ge_p1p1    completed  ((X : Z), (Y : T)),    x = X/Z, y = Y/T
//   ge_cached  (Y + X, Y - X, Z, 2 d T)          addend of a general addition
//   ge_precomp (y + x, y - x, 2 d x y), Z = 1    affine addend (tables)
// Plus the component's named operations on points and encodings.
#pragma once
#include <cstdint>

#include "components/ed25519/fe.h"

namespace kv::ed25519 {

// d, 2 d and sqrt(-1) as fe constants: kD, kD2, kSqrtM1.
#include "components/ed25519/constants.inc"

struct ge_p2 { fe X, Y, Z; };
struct ge_p3 { fe X, Y, Z, T; };
struct ge_p1p1 { fe X, Y, Z, T; };
struct ge_cached { fe YplusX, YminusX, Z, T2d; };
struct ge_precomp { fe yplusx, yminusx, xy2d; };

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

// ---- group law, shared by the operations above ----------------------------

inline void ge_p2_0(ge_p2 &h) { fe_0(h.X); fe_1(h.Y); fe_1(h.Z); }
inline void ge_p3_0(ge_p3 &h) { fe_0(h.X); fe_1(h.Y); fe_1(h.Z); fe_0(h.T); }
inline void ge_precomp_0(ge_precomp &h) { fe_1(h.yplusx); fe_1(h.yminusx); fe_0(h.xy2d); }

inline void ge_p1p1_to_p2(ge_p2 &r, const ge_p1p1 &p) {
    fe_mul(r.X, p.X, p.T);
    fe_mul(r.Y, p.Y, p.Z);
    fe_mul(r.Z, p.Z, p.T);
}

inline void ge_p1p1_to_p3(ge_p3 &r, const ge_p1p1 &p) {
    fe_mul(r.X, p.X, p.T);
    fe_mul(r.Y, p.Y, p.Z);
    fe_mul(r.Z, p.Z, p.T);
    fe_mul(r.T, p.X, p.Y);
}

inline void ge_p3_to_p2(ge_p2 &r, const ge_p3 &p) { r.X = p.X; r.Y = p.Y; r.Z = p.Z; }

inline void ge_p3_to_cached(ge_cached &r, const ge_p3 &p) {
    fe_add(r.YplusX, p.Y, p.X);
    fe_sub(r.YminusX, p.Y, p.X);
    r.Z = p.Z;
    fe_mul(r.T2d, p.T, kD2);
}

// r = 2 p (doubling for a = -1, RFC 8032 section 5.1.4):
//   A = X^2, B = Y^2, C = 2 Z^2, H = A + B, E = H - (X + Y)^2, G = A - B,
//   F = C + G; result (E : H), (G : F) in completed form.
inline void ge_p2_dbl(ge_p1p1 &r, const ge_p2 &p) {
    fe a, b, c, s;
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

inline void ge_p3_dbl(ge_p1p1 &r, const ge_p3 &p) {
    ge_p2 q;
    ge_p3_to_p2(q, p);
    ge_p2_dbl(r, q);
}

// r = p + q and r = p - q with q cached (RFC 8032 section 5.1.4 addition):
//   A = (Y1 - X1)(Y2 - X2), B = (Y1 + X1)(Y2 + X2), C = T1 2d T2, D = 2 Z1 Z2,
//   E = B - A, F = D - C, G = D + C, H = B + A; result (E : F), (H : G)
//   stored as X = E, Y = H, Z = G, T = F. Subtraction swaps Y2 + X2 with
//   Y2 - X2 and negates 2d T2.
inline void ge_add(ge_p1p1 &r, const ge_p3 &p, const ge_cached &q) {
    fe s, d, a, b, c, zz;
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

inline void ge_sub(ge_p1p1 &r, const ge_p3 &p, const ge_cached &q) {
    fe s, d, a, b, c, zz;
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
inline void ge_madd(ge_p1p1 &r, const ge_p3 &p, const ge_precomp &q) {
    fe s, d, a, b, c, zz;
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

inline void ge_msub(ge_p1p1 &r, const ge_p3 &p, const ge_precomp &q) {
    fe s, d, a, b, c, zz;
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
