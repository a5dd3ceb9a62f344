// Point encoding (RFC 8032 section 5.1.2), over either field representation:
// y in little-endian order with the parity of x in bit 255.
#pragma once
#include <cstdint>

#include "common/secure_zero.h"
#include "components/ed25519/fe_pow.h"
#include "components/ed25519/ge.h"

namespace kv::ed25519 {

// s <- the encoding of (X : Y : Z).
template <class Fe>
void encode_point(uint8_t s[32], const Fe &X, const Fe &Y, const Fe &Z) {
    Fe recip, x, y;
    fe_invert_chain(recip, Z);
    fe_mul(x, X, recip);
    fe_mul(y, Y, recip);
    fe_tobytes(s, y);
    s[31] ^= static_cast<uint8_t>(fe_isnegative(x) << 7);
    secure_zero(&recip, sizeof recip);
    secure_zero(&x, sizeof x);
    secure_zero(&y, sizeof y);
}

}  // namespace kv::ed25519
