// The Ed25519 family's signing interface: RFC 8032 known answers through the
// real entry points (the seed scripted into randombytes), the attached forms,
// the verification rules. (What every entry point leaves in its outputs, with
// canaries, odd addresses and a failing random generator: for every family at
// once in tests/cpp/common/test_sign_contract.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/ed25519_api.h"
#include "common/sign_api.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"

using kv::test::Bytes;
using kv::test::hex;
using kv::test::Json;
using kv::test::unhex;

namespace {

constexpr size_t kPk = kv::ED25519_PUBLICKEYBYTES, kSk = kv::ED25519_SECRETKEYBYTES, kSig = kv::ED25519_BYTES;

struct Rfc8032Vector {
    std::string name;
    Bytes seed, pk, msg, sig;
};

// The RFC 8032 section 7.1 vectors, in file order.
std::vector<Rfc8032Vector> load_rfc8032() {
    const Json doc = Json::load("tests/vectors/ed25519/rfc8032_ed25519.json");
    std::vector<Rfc8032Vector> out;
    for (const Json &v : doc["vectors"].list())
        out.push_back({v["name"].s(), v["seed"].bytes(), v["publicKey"].bytes(), v["message"].bytes(),
                       v["signature"].bytes()});
    return out;
}

// Vector i of the file (the tests below need TEST 1 to 3).
Rfc8032Vector rfc8032(size_t i) {
    const auto all = load_rfc8032();
    if (i >= all.size()) throw std::runtime_error("tests/vectors/ed25519/rfc8032_ed25519.json not found or short");
    return all[i];
}

class Ed25519Api : public ::testing::Test {
protected:
    void SetUp() override { kv::test::rng_reset(); }
    void TearDown() override { kv::test::rng_reset(); }
};

TEST_F(Ed25519Api, Rfc8032KnownAnswers) {
    const auto vectors = load_rfc8032();
    ASSERT_EQ(vectors.size(), 5u) << "run from the repository root";
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.name);
        ASSERT_EQ(v.seed.size(), 32u);
        // Key generation draws the seed once, 32 bytes, into sk[0..32).
        kv::test::rng_reset();
        kv::test::rng_script(v.seed.data(), v.seed.size());
        uint8_t pk[kPk], sk[kSk];
        ASSERT_EQ(ed25519_crypto_sign_keypair(pk, sk), 0);
        EXPECT_EQ(kv::test::rng_calls(), 1);
        EXPECT_EQ(kv::test::rng_bytes(), 32u);
        EXPECT_EQ(hex(pk, kPk), hex(v.pk.data(), kPk));
        EXPECT_EQ(hex(sk, kSk), hex(v.seed.data(), 32) + hex(v.pk.data(), 32));
        // The deterministic twin agrees.
        uint8_t pk2[kPk], sk2[kSk];
        std::memcpy(sk2, v.seed.data(), 32);
        kv::ed25519::keypair_from_seed(pk2, sk2);
        EXPECT_EQ(hex(pk2, kPk), hex(pk, kPk));
        EXPECT_EQ(hex(sk2, kSk), hex(sk, kSk));

        // Detached signature, then verification; signing draws nothing.
        uint8_t sig[kSig];
        size_t siglen = 0;
        const long calls = kv::test::rng_calls();
        ASSERT_EQ(ed25519_crypto_sign_signature(sig, &siglen, v.msg.data(), v.msg.size(), sk), 0);
        EXPECT_EQ(kv::test::rng_calls(), calls);
        EXPECT_EQ(siglen, kSig);
        EXPECT_EQ(hex(sig, kSig), hex(v.sig.data(), kSig));
        EXPECT_EQ(ed25519_crypto_sign_verify(sig, kSig, v.msg.data(), v.msg.size(), pk), 0);

        // Attached form: R || S || M, and opening it gives M back.
        Bytes sm(v.msg.size() + kSig);
        size_t smlen = 0;
        ASSERT_EQ(ed25519_crypto_sign(sm.data(), &smlen, v.msg.data(), v.msg.size(), sk), 0);
        EXPECT_EQ(smlen, v.msg.size() + kSig);
        EXPECT_EQ(hex(sm.data(), kSig), hex(v.sig.data(), kSig));
        EXPECT_EQ(hex(sm.data() + kSig, v.msg.size()), hex(v.msg.data(), v.msg.size()));
    }
}

// An empty message given as a null pointer (RFC 8032 TEST 1): the attached
// form is the known signature alone, and opening it gives an empty message.
TEST_F(Ed25519Api, EmptyMessageAsNullPointer) {
    const auto v = rfc8032(0);  // TEST 1, the empty message
    ASSERT_TRUE(v.msg.empty());
    uint8_t pk[kPk], sk[kSk];
    std::memcpy(sk, v.seed.data(), 32);
    kv::ed25519::keypair_from_seed(pk, sk);
    Bytes sm(kSig, 0x55);
    size_t smlen = 12345;
    ASSERT_EQ(ed25519_crypto_sign(sm.data(), &smlen, nullptr, 0, sk), 0);
    EXPECT_EQ(smlen, kSig);
    EXPECT_EQ(hex(sm.data(), kSig), hex(v.sig.data(), kSig));
    Bytes out(kSig, 0x55);
    size_t mlen = 12345;
    ASSERT_EQ(ed25519_crypto_sign_open(out.data(), &mlen, sm.data(), smlen, pk), 0);
    EXPECT_EQ(mlen, 0u);
}

// Opening applies the verification rules: a flip in the message part, in R
// or in S, S not below 2^253 and an undecodable public key are refused, and
// shorter than 64 bytes is. (What a failed opening leaves in its output, for
// every family: tests/cpp/common/test_sign_contract.cpp.)
TEST_F(Ed25519Api, OpenRefusals) {
    const auto v = rfc8032(2);  // TEST 3, a 2-byte message
    uint8_t pk[kPk], sk[kSk];
    std::memcpy(sk, v.seed.data(), 32);
    kv::ed25519::keypair_from_seed(pk, sk);
    const Bytes msg = unhex("000102030405060708090a0b0c0d0e0f10");
    Bytes sm(msg.size() + kSig);
    size_t smlen = 0;
    ASSERT_EQ(ed25519_crypto_sign(sm.data(), &smlen, msg.data(), msg.size(), sk), 0);
    Bytes out(smlen);
    size_t mlen = 0;
    ASSERT_EQ(ed25519_crypto_sign_open(out.data(), &mlen, sm.data(), smlen, pk), 0);
    EXPECT_EQ(hex(out.data(), mlen), hex(msg.data(), msg.size()));

    Bytes high_s = sm;
    high_s[63] |= 0x20;
    const Bytes bad_pk = unhex("0200000000000000000000000000000000000000000000000000000000000000");
    struct Bad { std::string what; Bytes sm; size_t smlen; const uint8_t *pk; };
    std::vector<Bad> bad = {{"S not below 2^253", high_s, smlen, pk},
                            {"public key not on the curve", sm, smlen, bad_pk.data()},
                            {"63 bytes", sm, 63, pk}};
    for (size_t pos : {size_t{0}, size_t{40}, smlen - 1}) {
        Bytes b = sm;
        b[pos] ^= 0x01;
        bad.push_back({"byte " + std::to_string(pos) + " flipped", b, smlen, pk});
    }
    for (const Bad &b : bad)
        EXPECT_EQ(ed25519_crypto_sign_open(out.data(), &mlen, b.sm.data(), b.smlen, b.pk), -1) << b.what;
}

// Verification rules: length at least 64 with only 64 bytes read, S below
// 2^253 (not below L), R compared as bytes.
TEST_F(Ed25519Api, VerificationRules) {
    const auto v = rfc8032(1);  // TEST 2
    const uint8_t *pk = v.pk.data();
    const Bytes &m = v.msg;
    Bytes sig = v.sig;
    ASSERT_EQ(ed25519_crypto_sign_verify(sig.data(), 64, m.data(), m.size(), pk), 0);
    // Shorter signatures, down to empty, are invalid.
    for (size_t n : {size_t{63}, size_t{32}, size_t{1}, size_t{0}})
        EXPECT_EQ(ed25519_crypto_sign_verify(sig.data(), n, m.data(), m.size(), pk), -1) << n;
    // Trailing bytes after a valid signature are ignored.
    Bytes longer = sig;
    longer.insert(longer.end(), {0xde, 0xad, 0xbe, 0xef});
    EXPECT_EQ(ed25519_crypto_sign_verify(longer.data(), longer.size(), m.data(), m.size(), pk), 0);
    // S + L (still below 2^253) stays valid; S + 2^253 is refused.
    Bytes s_plus_l = sig;
    const Bytes l = unhex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    unsigned carry = 0;
    for (int i = 0; i < 32; i++) {
        const unsigned t = s_plus_l[32 + i] + l[i] + carry;
        s_plus_l[32 + i] = static_cast<uint8_t>(t);
        carry = t >> 8;
    }
    ASSERT_LT(s_plus_l[63], 32);
    EXPECT_EQ(ed25519_crypto_sign_verify(s_plus_l.data(), 64, m.data(), m.size(), pk), 0);
    Bytes s_high = sig;
    s_high[63] = static_cast<uint8_t>(s_high[63] + 0x20);
    EXPECT_EQ(ed25519_crypto_sign_verify(s_high.data(), 64, m.data(), m.size(), pk), -1);
    // Any single bit flip in the signature, message or key is refused.
    for (int bit = 0; bit < 512; bit += 7) {
        Bytes s2 = sig;
        s2[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
        EXPECT_EQ(ed25519_crypto_sign_verify(s2.data(), 64, m.data(), m.size(), pk), -1) << bit;
    }
    Bytes m2 = m;
    m2[0] ^= 0x80;
    EXPECT_EQ(ed25519_crypto_sign_verify(sig.data(), 64, m2.data(), m2.size(), pk), -1);
    Bytes pk2(pk, pk + 32);
    pk2[5] ^= 0x10;
    EXPECT_EQ(ed25519_crypto_sign_verify(sig.data(), 64, m.data(), m.size(), pk2.data()), -1);
}

// The signing operation uses the stored second half of the secret key as A:
// a secret key whose second half is wrong gives a signature that does not
// verify under the seed's public key.
TEST_F(Ed25519Api, StoredPublicKeyIsUsedAsIs) {
    const auto v = rfc8032(0);
    uint8_t sk[kSk];
    std::memcpy(sk, v.seed.data(), 32);
    std::memcpy(sk + 32, v.pk.data(), 32);
    sk[40] ^= 1;
    uint8_t sig[kSig];
    size_t siglen;
    ASSERT_EQ(ed25519_crypto_sign_signature(sig, &siglen, v.msg.data(), v.msg.size(), sk), 0);
    EXPECT_NE(hex(sig, kSig), hex(v.sig.data(), kSig));
    EXPECT_EQ(hex(sig, 32), hex(v.sig.data(), 32));  // R depends on the seed only
    EXPECT_EQ(ed25519_crypto_sign_verify(sig, kSig, v.msg.data(), v.msg.size(), v.pk.data()), -1);
}

// The secret key holds the public key as its second half; the attached form
// holds the detached signature, for a message given apart or in place.
TEST_F(Ed25519Api, KeysAndAttachedFormAgree) {
    uint8_t pk[kPk], sk[kSk];
    ASSERT_EQ(ed25519_crypto_sign_keypair(pk, sk), 0);
    EXPECT_EQ(hex(sk + 32, 32), hex(pk, 32));
    Bytes msg(100);
    for (size_t i = 0; i < msg.size(); i++) msg[i] = static_cast<uint8_t>(i * 13);
    uint8_t sig[kSig];
    size_t siglen = 0, smlen = 0;
    ASSERT_EQ(ed25519_crypto_sign_signature(sig, &siglen, msg.data(), msg.size(), sk), 0);
    Bytes sm(msg.size() + kSig);
    ASSERT_EQ(ed25519_crypto_sign(sm.data(), &smlen, msg.data(), msg.size(), sk), 0);
    EXPECT_EQ(hex(sm.data(), kSig), hex(sig, kSig));
    Bytes inplace(msg.size() + kSig);
    std::copy(msg.begin(), msg.end(), inplace.begin());
    ASSERT_EQ(ed25519_crypto_sign(inplace.data(), &smlen, inplace.data(), msg.size(), sk), 0);
    EXPECT_EQ(inplace, sm);
}

}  // namespace
