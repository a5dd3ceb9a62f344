// RSA key generation into the module's layout (n; p, q, dP, dQ, qInv with
// p > q) and the reordering of factors. (Generator failures injected into
// BearSSL's prime search: tests/cpp/common/test_sign_contract.cpp, for every
// family at once.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/sign_api.h"
#include "components/rsa/keygen.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/rsa/rsa_test_keys.h"

namespace {

using kv::test::Bytes;
using KeypairFn = int (*)(uint8_t *, uint8_t *);

const uint8_t kCanary = 0x5c;

// Runs a key-pair entry point on outputs with 16 canary bytes on each side.
struct Outputs {
    Bytes pk, sk;
    Outputs(size_t l, size_t s) : pk(l + 32, kCanary), sk(s + 32, kCanary) {}
    int run(KeypairFn f) { return f(pk.data() + 16, sk.data() + 16); }
    Bytes public_key() const { return Bytes(pk.begin() + 16, pk.end() - 16); }
    Bytes secret_key() const { return Bytes(sk.begin() + 16, sk.end() - 16); }
    bool canaries_intact() const {
        for (const Bytes *b : {&pk, &sk})
            for (size_t i = 0; i < 16; i++)
                if ((*b)[i] != kCanary || (*b)[b->size() - 1 - i] != kCanary) return false;
        return true;
    }
};

TEST(RsaKeygen, LayoutOfGeneratedKeys) {
    struct Fam {
        const char *name;
        KeypairFn keypair;
    } fams[] = {{"rsa2048pss", rsa2048pss_crypto_sign_keypair}, {"rsa2048e3pss", rsa2048e3pss_crypto_sign_keypair}};
    for (const auto &f : fams) {
        SCOPED_TRACE(f.name);
        kv::test::rng_reset();
        Outputs out(256, 640);
        ASSERT_EQ(out.run(f.keypair), 0);
        EXPECT_TRUE(out.canaries_intact());
        Bytes pk = out.public_key(), sk = out.secret_key();
        EXPECT_GE(pk[0], 0x80);   // exactly 2048 bits
        EXPECT_EQ(pk[255] & 1, 1);
        EXPECT_GE(sk[0], 0x80);   // p and q of exactly 1024 bits
        EXPECT_GE(sk[128], 0x80);
        EXPECT_GT(std::memcmp(sk.data(), sk.data() + 128, 128), 0);  // p > q
        // BearSSL recomputes n = p·q from the stored factors.
        auto key = kv::test::bearssl_key(sk, 2048);
        Bytes n(256);
        ASSERT_EQ(br_rsa_i31_compute_modulus(n.data(), &key), 256u);
        EXPECT_EQ(n, pk);
    }
}

// A key with p and q (and dP, dQ) exchanged and qInv spoiled is put back
// exactly; an ordered key is left alone.
TEST(RsaKeygen, OrderFactorsRestoresTheLayout) {
    const auto &k = kv::test::key2048(65537);
    Bytes same(k.sk);
    EXPECT_EQ(kv::rsa::order_factors(same.data(), 128), 0);
    EXPECT_EQ(same, k.sk);
    Bytes swapped(k.sk);
    std::memcpy(swapped.data(), k.sk.data() + 128, 128);
    std::memcpy(swapped.data() + 128, k.sk.data(), 128);
    std::memcpy(swapped.data() + 256, k.sk.data() + 384, 128);
    std::memcpy(swapped.data() + 384, k.sk.data() + 256, 128);
    std::memset(swapped.data() + 512, 0x77, 128);
    EXPECT_EQ(kv::rsa::order_factors(swapped.data(), 128), 0);
    EXPECT_EQ(swapped, k.sk);
}

}  // namespace
