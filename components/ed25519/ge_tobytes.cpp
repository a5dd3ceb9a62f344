// Point encoding (RFC 8032 section 5.1.2): y in little-endian order with the
// parity of x in bit 255.
#include "common/secure_zero.h"
#include "components/ed25519/ge.h"

namespace kv::ed25519 {
namespace {

void encode(uint8_t s[32], const fe &X, const fe &Y, const fe &Z) {
    fe recip, x, y;
    fe_invert(recip, Z);
    fe_mul(x, X, recip);
    fe_mul(y, Y, recip);
    fe_tobytes(s, y);
    s[31] ^= static_cast<uint8_t>(fe_isnegative(x) << 7);
    secure_zero(&recip, sizeof recip);
    secure_zero(&x, sizeof x);
    secure_zero(&y, sizeof y);
}

}  // namespace

void ge_tobytes(uint8_t s[32], const ge_p2 *h) { encode(s, h->X, h->Y, h->Z); }

void ge_p3_tobytes(uint8_t s[32], const ge_p3 *h) { encode(s, h->X, h->Y, h->Z); }

}  // namespace kv::ed25519
