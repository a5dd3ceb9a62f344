// The Ed25519 family's signing interface: RFC 8032 known answers through the
// real entry points (the seed scripted into randombytes), the attached forms
// and their clearing rules, the verification rules, buffer abuse (canaries,
// odd addresses, in-place use) and a failing random generator.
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

// Opening: valid -> message at the start, length smlen - 64, the 64 bytes
// after it cleared; invalid -> all smlen bytes cleared and length all-ones;
// shorter than 64 -> nothing written at all. Bytes past smlen never change.
TEST_F(Ed25519Api, OpenClearingRules) {
    const auto v = rfc8032(2);  // TEST 3, a 2-byte message
    uint8_t pk[kPk], sk[kSk];
    std::memcpy(sk, v.seed.data(), 32);
    kv::ed25519::keypair_from_seed(pk, sk);
    const Bytes msg = unhex("000102030405060708090a0b0c0d0e0f10");
    Bytes sm(msg.size() + kSig);
    size_t smlen = 0;
    ASSERT_EQ(ed25519_crypto_sign(sm.data(), &smlen, msg.data(), msg.size(), sk), 0);

    const uint8_t canary = 0xA5;
    Bytes out(smlen + 16, canary);
    size_t mlen = 12345;
    ASSERT_EQ(ed25519_crypto_sign_open(out.data(), &mlen, sm.data(), smlen, pk), 0);
    EXPECT_EQ(mlen, msg.size());
    EXPECT_EQ(hex(out.data(), mlen), hex(msg.data(), msg.size()));
    EXPECT_EQ(hex(out.data() + mlen, 64), std::string(128, '0'));
    for (size_t i = smlen; i < out.size(); i++) ASSERT_EQ(out[i], canary) << i;

    // A flip in the message part, in R and in S each make it invalid.
    for (size_t pos : {size_t{0}, size_t{40}, smlen - 1}) {
        Bytes bad = sm;
        bad[pos] ^= 0x01;
        std::fill(out.begin(), out.end(), canary);
        mlen = 12345;
        ASSERT_EQ(ed25519_crypto_sign_open(out.data(), &mlen, bad.data(), smlen, pk), -1) << pos;
        EXPECT_EQ(mlen, SIZE_MAX);
        for (size_t i = 0; i < smlen; i++) ASSERT_EQ(out[i], 0) << i;
        for (size_t i = smlen; i < out.size(); i++) ASSERT_EQ(out[i], canary) << i;
    }

    // Rejections before any hashing leave buffer and length untouched:
    // shorter than 64 bytes, S not below 2^253, undecodable public key.
    Bytes high_s = sm;
    high_s[63] |= 0x20;
    const Bytes bad_pk = unhex("0200000000000000000000000000000000000000000000000000000000000000");
    struct Early { const uint8_t *sm; size_t smlen; const uint8_t *pk; };
    for (const Early &e : {Early{sm.data(), 63, pk}, Early{sm.data(), 0, pk}, Early{high_s.data(), smlen, pk},
                           Early{sm.data(), smlen, bad_pk.data()}}) {
        std::fill(out.begin(), out.end(), canary);
        mlen = 12345;
        ASSERT_EQ(ed25519_crypto_sign_open(out.data(), &mlen, e.sm, e.smlen, e.pk), -1);
        EXPECT_EQ(mlen, 12345u);
        for (uint8_t b : out) ASSERT_EQ(b, canary);
    }

    // In place: the signed message opened in its own buffer.
    Bytes inplace = sm;
    mlen = 0;
    ASSERT_EQ(ed25519_crypto_sign_open(inplace.data(), &mlen, inplace.data(), smlen, pk), 0);
    EXPECT_EQ(hex(inplace.data(), mlen), hex(msg.data(), msg.size()));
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

// Canaries around every output, outputs at odd addresses, and the attached
// signing in place (message already in the output buffer at offset 0).
TEST_F(Ed25519Api, OutputsStayInsideTheirBuffers) {
    const uint8_t canary = 0x5C;
    for (size_t off : {size_t{1}, size_t{3}, size_t{7}}) {
        Bytes pkbuf(off + kPk + 16, canary), skbuf(off + kSk + 16, canary);
        ASSERT_EQ(ed25519_crypto_sign_keypair(pkbuf.data() + off, skbuf.data() + off), 0);
        for (size_t i = 0; i < off; i++) ASSERT_TRUE(pkbuf[i] == canary && skbuf[i] == canary);
        for (size_t i = off + kPk; i < pkbuf.size(); i++) ASSERT_EQ(pkbuf[i], canary);
        for (size_t i = off + kSk; i < skbuf.size(); i++) ASSERT_EQ(skbuf[i], canary);
        const uint8_t *pk = pkbuf.data() + off, *sk = skbuf.data() + off;
        EXPECT_EQ(hex(sk + 32, 32), hex(pk, 32));

        Bytes msgbuf(off + 100);
        for (size_t i = 0; i < msgbuf.size(); i++) msgbuf[i] = static_cast<uint8_t>(i * 13);
        const uint8_t *m = msgbuf.data() + off;
        Bytes sigbuf(off + kSig + 16, canary);
        size_t siglen = 0;
        ASSERT_EQ(ed25519_crypto_sign_signature(sigbuf.data() + off, &siglen, m, 100, sk), 0);
        ASSERT_EQ(siglen, kSig);
        for (size_t i = 0; i < off; i++) ASSERT_EQ(sigbuf[i], canary);
        for (size_t i = off + kSig; i < sigbuf.size(); i++) ASSERT_EQ(sigbuf[i], canary);
        EXPECT_EQ(ed25519_crypto_sign_verify(sigbuf.data() + off, kSig, m, 100, pk), 0);

        Bytes smbuf(off + 100 + kSig + 16, canary);
        size_t smlen = 0;
        ASSERT_EQ(ed25519_crypto_sign(smbuf.data() + off, &smlen, m, 100, sk), 0);
        ASSERT_EQ(smlen, 100 + kSig);
        for (size_t i = 0; i < off; i++) ASSERT_EQ(smbuf[i], canary);
        for (size_t i = off + smlen; i < smbuf.size(); i++) ASSERT_EQ(smbuf[i], canary);
        EXPECT_EQ(hex(smbuf.data() + off, kSig), hex(sigbuf.data() + off, kSig));

        // In place: the message sits at the start of the output buffer.
        Bytes inplace(100 + kSig);
        std::memcpy(inplace.data(), m, 100);
        ASSERT_EQ(ed25519_crypto_sign(inplace.data(), &smlen, inplace.data(), 100, sk), 0);
        EXPECT_EQ(hex(inplace.data(), smlen), hex(smbuf.data() + off, smlen));
    }
}

// A failing generator yields no key: -1 and both outputs all zero.
TEST_F(Ed25519Api, KeygenRandomFailureWipesOutputs) {
    kv::test::rng_fail_from(0);
    uint8_t pk[kPk], sk[kSk];
    std::memset(pk, 0xAA, sizeof pk);
    std::memset(sk, 0xAA, sizeof sk);
    EXPECT_EQ(ed25519_crypto_sign_keypair(pk, sk), -1);
    EXPECT_EQ(kv::test::rng_calls(), 1);
    EXPECT_EQ(hex(pk, kPk), std::string(2 * kPk, '0'));
    EXPECT_EQ(hex(sk, kSk), std::string(2 * kSk, '0'));
    // The next call succeeds once the generator works again.
    kv::test::rng_reset();
    EXPECT_EQ(ed25519_crypto_sign_keypair(pk, sk), 0);
    EXPECT_EQ(hex(sk + 32, 32), hex(pk, 32));
}

}  // namespace
