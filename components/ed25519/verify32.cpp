// Constant-time comparison of two 32-byte strings.
#include "components/ed25519/ed25519.h"

#include "common/ct.h"

namespace kv::ed25519 {

int crypto_verify_32(const uint8_t x[32], const uint8_t y[32]) { return ct::memcmp_ct(x, y, 32); }

}  // namespace kv::ed25519
