// Shared helpers of the RSA tests: one generated key pair per exponent for the
// whole test program (key generation takes a while), and byte-string helpers.
#pragma once
#include <bearssl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/sign_api.h"

namespace kv::test {

using Bytes = std::vector<uint8_t>;

struct KeyPair {
    Bytes pk, sk;
};

// A 2048-bit key pair from rsa2048pss (e = 65537) or rsa2048e3pss (e = 3).
inline const KeyPair &key2048(uint32_t e) {
    static KeyPair k65537, k3;
    KeyPair &k = e == 3 ? k3 : k65537;
    if (k.pk.empty()) {
        k.pk.resize(256);
        k.sk.resize(640);
        int rc = e == 3 ? rsa2048e3pss_crypto_sign_keypair(k.pk.data(), k.sk.data())
                        : rsa2048pss_crypto_sign_keypair(k.pk.data(), k.sk.data());
        EXPECT_EQ(rc, 0);
    }
    return k;
}

// BearSSL's private-key record over a secret key in the module's layout.
inline br_rsa_private_key bearssl_key(const Bytes &sk, uint32_t bits) {
    size_t f = sk.size() / 5;
    auto *b = const_cast<uint8_t *>(sk.data());
    return br_rsa_private_key{bits, b, f, b + f, f, b + 2 * f, f, b + 3 * f, f, b + 4 * f, f};
}

}  // namespace kv::test
