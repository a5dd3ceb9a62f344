// Arithmetic modulo L = 2^252 + 27742317777372353535851937790883648493, the
// order of the base point of edwards25519 (RFC 8032 section 5.1). Scalars
// are little-endian byte strings. Constant time.
#pragma once
#include <cstdint>

namespace kv::ed25519 {

// s[0..64) holds a 512-bit number x; s[0..32) <- x mod L. Bytes 32..63 are
// left as they were.
void sc_reduce(uint8_t s[64]);

// s <- (a b + c) mod L for 256-bit a, b, c (each 32 bytes, any value).
// s may alias any input.
void sc_muladd(uint8_t s[32], const uint8_t a[32], const uint8_t b[32], const uint8_t c[32]);

}  // namespace kv::ed25519
