// SHA-256 (FIPS 180-4) through BearSSL, for the message hash and for MGF1 of
// RFC 8017. The context is wiped when the object goes out of scope.
#pragma once
#include <bearssl.h>

#include <cstddef>
#include <cstdint>

#include "common/secure_zero.h"
#include "components/rsa/params.h"

namespace kv::rsa {

class Sha256 {
public:
    Sha256() { br_sha256_init(&ctx_); }
    ~Sha256() { secure_zero(&ctx_, sizeof ctx_); }
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    // Absorbs data[0..len); len may be 0.
    void update(const void *data, size_t len) { br_sha224_update(&ctx_, data, len); }
    // Writes the 32-byte digest of everything absorbed so far.
    void out(uint8_t digest[kHashBytes]) const { br_sha256_out(&ctx_, digest); }

private:
    br_sha256_context ctx_;
};

}  // namespace kv::rsa
