// Point decoding (RFC 8032 section 5.1.3) returning the negated point, for
// verification, over either field representation. Differences from the
// RFC's strict decoding, on purpose: y is used modulo p without checking
// y < p, and x = 0 is accepted with either sign bit. Variable time; public
// keys only.
#pragma once
#include <cstdint>

#include "components/ed25519/fe_pow.h"
#include "components/ed25519/ge.h"

namespace kv::ed25519 {

template <class Fe>
[[nodiscard]] int frombytes_negate_vartime(GeP3<Fe> &h, const uint8_t s[32]) {
    Fe u, v, v3, vxx, check, one;
    fe_1(one);
    fe_frombytes(h.Y, s);
    fe_1(h.Z);
    // x^2 = u / v with u = y^2 - 1, v = d y^2 + 1.
    fe_sq(u, h.Y);
    fe_mul(v, u, Curve<Fe>::d);
    fe_sub(u, u, one);
    fe_add(v, v, one);
    // Candidate root x = u v^3 (u v^7)^((p - 5) / 8).
    fe_sq(v3, v);
    fe_mul(v3, v3, v);        // v^3
    fe_sq(h.X, v3);
    fe_mul(h.X, h.X, v);      // v^7
    fe_mul(h.X, h.X, u);      // u v^7
    fe_pow22523_chain(h.X, h.X);
    fe_mul(h.X, h.X, v3);
    fe_mul(h.X, h.X, u);
    // v x^2 = u: x is a root; v x^2 = -u: x sqrt(-1) is; otherwise none.
    fe_sq(vxx, h.X);
    fe_mul(vxx, vxx, v);
    fe_sub(check, vxx, u);
    if (!fe_iszero(check)) {
        fe_add(check, vxx, u);
        if (!fe_iszero(check)) return -1;
        fe_mul(h.X, h.X, Curve<Fe>::sqrtm1);
    }
    // Pick the root whose parity differs from the sign bit: that is -x of
    // the encoded point (x = 0 stays 0 whatever the sign bit).
    if (fe_isnegative(h.X) == (s[31] >> 7)) fe_neg(h.X, h.X);
    fe_mul(h.T, h.X, h.Y);
    return 0;
}

}  // namespace kv::ed25519
