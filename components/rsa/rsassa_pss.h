// RSASSA-PSS signature generation and verification, RFC 8017 sections 8.1.1
// and 8.1.2, over BearSSL's i31 RSA primitives, with the module's key layout.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/rsa/params.h"
#include "components/rsa/rng.h"

namespace kv::rsa {

// Signs m[0..mlen) with the secret key sk (5·F bytes: p, q, dP, dQ, qInv) of a
// P.bits-bit modulus. Draws the 32-byte salt with one call of rng's generate
// operation. Writes exactly L bytes to sig and returns 0; on failure (the
// generator failed, p or q even or zero, EM not below p·q, or a private
// result s with s^e != EM mod p·q: a fault, or fields that do not belong
// together) wipes sig and returns -1. The secret key's fields are used in
// place, never copied.
[[nodiscard]] int pss_sign(const Params &p, uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk, Rng &rng);

// Verifies sig[0..siglen) on m[0..mlen) under the public key pk (n, L bytes)
// and the exponent P.e. Returns 0 if valid, -1 otherwise: siglen != L, a
// modulus shorter than L bytes (byte 0 zero) or even, a signature not below n,
// or an inconsistent encoding. Nothing is written.
[[nodiscard]] int pss_verify(const Params &p, const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
               const uint8_t *pk);

}  // namespace kv::rsa
