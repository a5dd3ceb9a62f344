// The Ed25519 component (RFC 8032 section 5.1): the operations that the
// signing adapter uses. Group and encoding operations are in ge.h, scalar
// arithmetic mod L in sc.h, SHA-512 in components/sha2/sha512.h.
#pragma once
#include <cstdint>

#include "components/ed25519/ge.h"
#include "components/ed25519/sc.h"
#include "components/sha2/sha512.h"

namespace kv::ed25519 {

using sha2::crypto_hash_sha512;
using sha2::SHA512_CTX;
using sha2::SHA512_Final;
using sha2::SHA512_Init;
using sha2::SHA512_Update;

// 0 when x[0..32) == y[0..32), -1 otherwise; reads every byte whatever
// the contents.
[[nodiscard]] int crypto_verify_32(const uint8_t x[32], const uint8_t y[32]);

}  // namespace kv::ed25519
