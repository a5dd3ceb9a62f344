// MGF1 with SHA-256, RFC 8017 appendix B.2.1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/rsa/params.h"

namespace kv::rsa {

// XORs the first len bytes of MGF1-SHA-256(seed, len) into buf[0..len).
// seed: 32 bytes; it must not overlap buf. Applying it twice restores buf.
void mgf1_sha256_xor(uint8_t *buf, size_t len, const uint8_t seed[kHashBytes]);

}  // namespace kv::rsa
