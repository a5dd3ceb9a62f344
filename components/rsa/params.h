// Parameters of the RSASSA-PSS families (RFC 8017 section 8.1 with EMSA-PSS of
// section 9.1: SHA-256, MGF1 with SHA-256, 32-byte salt, trailer 0xBC) and the
// sizes of the module's RSA key layout: public key = n (L bytes), secret key =
// p, q, dP, dQ, qInv of RFC 8017 section 3.2, each F = L/2 bytes, p > q.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::rsa {

inline constexpr size_t kHashBytes = 32;  // hLen: SHA-256
inline constexpr size_t kSaltBytes = 32;  // sLen
inline constexpr unsigned kMaxBits = 3072;
inline constexpr size_t kMaxModulusBytes = kMaxBits / 8;

// One family: modulus bit length B (a multiple of 16) and public exponent e.
struct Params {
    unsigned bits;
    uint32_t e;

    constexpr size_t modulus_bytes() const { return bits / 8; }       // L: public key, signature
    constexpr size_t field_bytes() const { return bits / 16; }        // F: one CRT field
    constexpr size_t secret_key_bytes() const { return 5 * field_bytes(); }
};

// The public exponent as minimal big-endian bytes, as BearSSL's public-key
// record takes it (01 00 01 for 65537, 03 for 3).
struct ExponentBytes {
    uint8_t bytes[4];
    size_t len;
};

constexpr ExponentBytes exponent_bytes(uint32_t e) {
    ExponentBytes x{{0, 0, 0, 0}, 0};
    uint8_t be[4] = {static_cast<uint8_t>(e >> 24), static_cast<uint8_t>(e >> 16), static_cast<uint8_t>(e >> 8),
                     static_cast<uint8_t>(e)};
    size_t skip = 0;
    while (skip < 3 && be[skip] == 0) skip++;
    for (size_t i = skip; i < 4; i++) x.bytes[x.len++] = be[i];
    return x;
}

}  // namespace kv::rsa
