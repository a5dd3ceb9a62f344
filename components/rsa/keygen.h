// RSA key-pair generation with BearSSL's br_rsa_i31_keygen, written in the
// module's key layout: public key n (L bytes); secret key p, q, dP, dQ, qInv
// (RFC 8017 section 3.2), each big-endian in F = L/2 bytes, with p > q.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/rsa/params.h"
#include "components/rsa/rng.h"

namespace kv::rsa {

// Generates a key pair with a modulus of exactly P.bits bits and exponent P.e,
// drawing through rng. pk: L bytes, sk: 5·F bytes. Returns 0, or -1 with both
// outputs wiped (the generator failed, BearSSL failed, or its result did not
// fit the layout).
[[nodiscard]] int generate_keypair(const Params &p, uint8_t *pk, uint8_t *sk, Rng &rng);

// Puts the factors of the secret key sk (5·f bytes) in the layout's order:
// if p < q, swaps p with q and dP with dQ and recomputes qInv for the new
// order. Returns 0, or -1 if the key cannot be reordered (the new qInv could
// not be computed). Constant-time apart from the one decision whether to swap.
[[nodiscard]] int order_factors(uint8_t *sk, size_t f);

}  // namespace kv::rsa
