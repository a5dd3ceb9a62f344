// HashToPoint (Falcon specification v1.2, Algorithm 3): SHAKE256 of
// nonce || message mapped to n values modulo q by rejection of 16-bit
// big-endian chunks >= 5q. The inputs are public: variable time.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::falcon {

// c[0..n) in [0, q) from SHAKE256(nonce[0..40) || m[0..mlen)).
void hash_to_point(uint16_t *c, unsigned logn, const uint8_t *nonce, const uint8_t *m, size_t mlen);

}  // namespace kv::falcon
