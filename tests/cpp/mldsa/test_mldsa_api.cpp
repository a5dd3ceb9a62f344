// The ML-DSA signing interface (common/sign_api.h) for the three sets: known
// answers through the public operations with scripted randomness, context
// limits, malformed hint encodings, secret keys that are not well formed,
// hedged signatures of exactly the set's length. What every entry point
// leaves in its outputs (failures of randombytes at every draw, canaries, odd
// addresses, the attached forms in place, opening failures) is tested for all
// families at once (tests/cpp/common/test_sign_contract.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <set>

#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/mldsa/api_sets.h"
#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"
#include "tests/cpp/mldsa/sets.h"

namespace kv::test {
namespace {

const std::string kDir = "tests/vectors/mldsa/";

Bytes concat(const Bytes &a, const Bytes &b) {
    Bytes r = a;
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

// NIST KAT (hedged, empty context): key pair from xi and the attached form
// with rnd, each drawn as exactly one 32-byte request.
TEST(MldsaKnownAnswers, NistKatThroughAttachedForm) {
    Json doc = Json::load(kDir + "pqclean_nistkat.json");
    size_t n = 0;
    for (const Json &c : doc["cases"].list()) {
        ASSERT_TRUE(c.keys_within({"set", "rsp_sha256", "drbg_seed", "xi", "rnd", "message", "context", "pk", "sk",
                                   "signature"}));
        const MldsaApi &a = api_named(c["set"].s());
        ASSERT_EQ(c["context"].s(), "");
        Bytes xi = unhex(c["xi"].s()), rnd = unhex(c["rnd"].s()), msg = unhex(c["message"].s());
        Bytes pk(a.pk_bytes), sk(a.sk_bytes);
        rng_reset();
        rng_script(xi.data(), xi.size());
        ASSERT_EQ(a.keypair(pk.data(), sk.data()), 0);
        EXPECT_EQ(rng_calls(), 1);
        EXPECT_EQ(rng_bytes(), 32u);
        EXPECT_EQ(hex(pk), c["pk"].s());
        EXPECT_EQ(hex(sk), c["sk"].s());
        Bytes sm(a.sig_bytes + msg.size());
        size_t smlen = 0;
        rng_reset();
        rng_script(rnd.data(), rnd.size());
        ASSERT_EQ(a.sign(sm.data(), &smlen, msg.data(), msg.size(), sk.data()), 0);
        EXPECT_EQ(rng_calls(), 1);
        EXPECT_EQ(rng_bytes(), 32u);
        EXPECT_EQ(smlen, sm.size());
        EXPECT_EQ(hex(sm), hex(concat(unhex(c["signature"].s()), msg)));
        Bytes out(sm.size());
        size_t mlen = 0;
        ASSERT_EQ(a.open(out.data(), &mlen, sm.data(), smlen, pk.data()), 0);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(mlen)), msg);
        n++;
    }
    EXPECT_EQ(n, 3u);
}

// The module's exact operation: key pair from xi, detached signature with rnd
// and the empty context, then verification.
TEST(MldsaKnownAnswers, ExternalPureEmptyContext) {
    Json doc = Json::load(kDir + "oracle_extpure_emptyctx.json");
    size_t n = 0;
    for (const Json &c : doc["cases"].list()) {
        ASSERT_TRUE(c.keys_within({"set", "id", "xi", "rnd", "message", "context", "pk", "sk", "signature"}));
        const MldsaApi &a = api_named(c["set"].s());
        ASSERT_EQ(c["context"].s(), "");
        Bytes xi = unhex(c["xi"].s()), rnd = unhex(c["rnd"].s()), msg = unhex(c["message"].s());
        Bytes pk(a.pk_bytes), sk(a.sk_bytes), sig(a.sig_bytes);
        rng_reset();
        rng_script(xi.data(), xi.size());
        ASSERT_EQ(a.keypair(pk.data(), sk.data()), 0);
        EXPECT_EQ(hex(pk), c["pk"].s()) << c["id"].s();
        EXPECT_EQ(hex(sk), c["sk"].s()) << c["id"].s();
        size_t siglen = 0;
        rng_reset();
        rng_script(rnd.data(), rnd.size());
        ASSERT_EQ(a.signature(sig.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
        EXPECT_EQ(rng_calls(), 1);
        EXPECT_EQ(siglen, a.sig_bytes);
        EXPECT_EQ(hex(sig), c["signature"].s()) << c["id"].s();
        EXPECT_EQ(a.verify(sig.data(), siglen, msg.data(), msg.size(), pk.data()), 0) << c["id"].s();
        n++;
    }
    EXPECT_EQ(n, 30u);
}

TEST(MldsaKnownAnswers, VerifyAdversarial) {
    Json doc = Json::load(kDir + "oracle_verify_adversarial.json");
    const std::set<std::string> kinds = {
        "control: valid signature", "signature truncated by 1 byte", "signature with 1 extra trailing zero byte",
        "empty signature", "signature length of ML-DSA-44 (2420 bytes)", "signature length of ML-DSA-65 (3309 bytes)",
        "signature length of ML-DSA-87 (4627 bytes)", "public key truncated by 1 byte", "public key with 1 extra byte",
        "same signature verified with non-empty context \"00\"", "message with one bit flipped",
        "last signature byte flipped (hint area)", "first byte of c~ flipped"};
    std::set<std::string> seen;
    for (const Json &c : doc["cases"].list()) {
        ASSERT_TRUE(c.keys_within({"set", "desc", "pk", "message", "context", "signature", "valid"}));
        const MldsaApi &a = api_named(c["set"].s());
        const std::string &desc = c["desc"].s();
        ASSERT_TRUE(kinds.count(desc)) << "unknown case kind " << desc;
        seen.insert(desc);
        Bytes pk = unhex(c["pk"].s()), msg = unhex(c["message"].s()), ctx = unhex(c["context"].s()),
              sig = unhex(c["signature"].s());
        bool valid = pk.size() == a.pk_bytes &&  // the callers' length check
                     a.verify_ctx(sig.data(), sig.size(), msg.data(), msg.size(), ctx.data(), ctx.size(),
                                  pk.data()) == 0;
        EXPECT_EQ(valid, c["valid"].boolean()) << a.name << ": " << desc;
        if (ctx.empty() && pk.size() == a.pk_bytes) {
            EXPECT_EQ(a.verify(sig.data(), sig.size(), msg.data(), msg.size(), pk.data()) == 0, valid);
        }
    }
    EXPECT_EQ(seen, kinds);
}

class Api : public ::testing::TestWithParam<int> {
protected:
    const MldsaApi &a = kApis[GetParam()];
    const MldsaSet &s = kSets[GetParam()];
    void SetUp() override { rng_reset(); }
    void TearDown() override { rng_reset(); }
    void keypair(Bytes &pk, Bytes &sk) {
        pk.assign(a.pk_bytes, 0);
        sk.assign(a.sk_bytes, 0);
        ASSERT_EQ(a.keypair(pk.data(), sk.data()), 0);
    }
};

// "MLDSA44", "MLDSA65", "MLDSA87" as test names.
std::string set_name(const ::testing::TestParamInfo<int> &i) {
    std::string n = kApis[i.param].name;
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
}

// Contexts of up to 255 bytes sign and verify; 256 is refused by both
// without drawing randomness; the context is bound into the signature.
TEST_P(Api, ContextLength) {
    Bytes pk, sk;
    keypair(pk, sk);
    const Bytes msg = {'m'};
    for (size_t len : {0u, 1u, 255u}) {
        Bytes ctx(len, 0x42), sig(a.sig_bytes);
        size_t siglen = 0;
        ASSERT_EQ(a.signature_ctx(sig.data(), &siglen, msg.data(), 1, ctx.data(), len, sk.data()), 0);
        EXPECT_EQ(siglen, a.sig_bytes);
        EXPECT_EQ(a.verify_ctx(sig.data(), siglen, msg.data(), 1, ctx.data(), len, pk.data()), 0) << len;
        EXPECT_EQ(a.verify(sig.data(), siglen, msg.data(), 1, pk.data()) == 0, len == 0) << len;
        if (len > 0) {
            ctx[len - 1] ^= 1;
            EXPECT_EQ(a.verify_ctx(sig.data(), siglen, msg.data(), 1, ctx.data(), len, pk.data()), -1) << len;
        }
    }
    Bytes ctx(256, 0), sig(a.sig_bytes, 0x55);
    size_t siglen = 7;
    const long calls = rng_calls();
    EXPECT_EQ(a.signature_ctx(sig.data(), &siglen, msg.data(), 1, ctx.data(), 256, sk.data()), -1);
    EXPECT_EQ(rng_calls(), calls);
    EXPECT_EQ(sig, Bytes(a.sig_bytes, 0));
    EXPECT_EQ(siglen, 0u);
    // A valid signature under the empty context, checked with a 256-byte context
    // whose first 255 bytes... are irrelevant: the length alone refuses it.
    ASSERT_EQ(a.signature(sig.data(), &siglen, msg.data(), 1, sk.data()), 0);
    EXPECT_EQ(a.verify_ctx(sig.data(), siglen, msg.data(), 1, ctx.data(), 256, pk.data()), -1);
    EXPECT_EQ(a.verify_ctx(sig.data(), siglen, msg.data(), 1, nullptr, 0, pk.data()), 0);
}

// Any byte string of the secret-key size signs and yields a full signature,
// also when s1, s2 or t0 lie outside what key generation produces.
TEST_P(Api, AnySecretKeyOfTheRightLengthSigns) {
    std::mt19937 rng(GetParam());
    Bytes random_key(a.sk_bytes);
    for (auto &b : random_key) b = static_cast<uint8_t>(rng());
    Bytes pk, real;
    keypair(pk, real);
    // The real key with every s1 and s2 byte set to 0xFF: coefficients
    // eta - 7 (eta = 2) or eta - 15 (eta = 4), far outside [-eta, eta].
    Bytes wild = real;
    for (size_t i = 128; i < a.sk_bytes - (a.pk_bytes - 32) / 320 * 416; i++) wild[i] = 0xFF;
    const Bytes keys[] = {Bytes(a.sk_bytes, 0), Bytes(a.sk_bytes, 0xFF), random_key, wild};
    const Bytes msg = {'x', 'y'};
    for (const Bytes &sk : keys) {
        Bytes sig(a.sig_bytes + 8, 0xA5);
        size_t siglen = 0;
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(a.signature(sig.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(siglen, a.sig_bytes);
        EXPECT_EQ(Bytes(sig.end() - 8, sig.end()), Bytes(8, 0xA5));
        EXPECT_LT(ms, 20000) << "signing loop ran far beyond its expected length";
    }
}

// A signature whose hint section breaks any rule of HintBitUnpack is refused.
TEST_P(Api, MalformedHintsAreRefused) {
    Bytes pk, sk;
    keypair(pk, sk);
    const int k = static_cast<int>((a.pk_bytes - 32) / 320);
    const int omega = static_cast<int>(a.sig_bytes == 2420 ? 80 : a.sig_bytes == 3309 ? 55 : 75);
    // Find a signature with a polynomial holding at least two hints and fewer than omega in all.
    Bytes sig(a.sig_bytes), msg = {0};
    size_t siglen = 0;
    int poly = -1;
    for (int tries = 0; poly < 0; tries++) {
        ASSERT_LT(tries, 100);
        msg[0] = static_cast<uint8_t>(tries);
        ASSERT_EQ(a.signature(sig.data(), &siglen, msg.data(), 1, sk.data()), 0);
        const uint8_t *h = sig.data() + a.sig_bytes - static_cast<size_t>(omega + k);
        if (h[omega + k - 1] >= omega) continue;
        for (int i = 0, prev = 0; i < k && poly < 0; prev = h[omega + i], i++)
            if (h[omega + i] - prev >= 2) poly = i;
    }
    ASSERT_EQ(a.verify(sig.data(), siglen, msg.data(), 1, pk.data()), 0);
    const size_t H = a.sig_bytes - static_cast<size_t>(omega + k);
    const int first = poly == 0 ? 0 : sig[H + static_cast<size_t>(omega + poly - 1)];
    const int total = sig[H + static_cast<size_t>(omega + k - 1)];
    struct Mutation {
        const char *what;
        std::function<void(Bytes &)> apply;
    };
    const Mutation mutations[] = {
        {"positions of one polynomial swapped",
         [&](Bytes &b) { std::swap(b[H + static_cast<size_t>(first)], b[H + static_cast<size_t>(first) + 1]); }},
        {"a position repeated", [&](Bytes &b) { b[H + static_cast<size_t>(first) + 1] = b[H + static_cast<size_t>(first)]; }},
        {"non-zero byte after the last position", [&](Bytes &b) { b[H + static_cast<size_t>(total)] = 1; }},
        {"last count above omega", [&](Bytes &b) { b[H + static_cast<size_t>(omega + k - 1)] = static_cast<uint8_t>(omega + 1); }},
        {"a count below the previous one",
         [&](Bytes &b) {
             b[H + static_cast<size_t>(omega)] = static_cast<uint8_t>(b[H + static_cast<size_t>(omega + 1)] + 1);
         }},
    };
    for (const auto &m : mutations) {
        Bytes bad = sig;
        m.apply(bad);
        ASSERT_NE(bad, sig) << m.what;
        EXPECT_EQ(a.verify(bad.data(), siglen, msg.data(), 1, pk.data()), -1) << m.what;
    }
}

// Signing twice gives two different signatures (hedged), both valid; a
// signature one byte short or long is refused whatever its content.
TEST_P(Api, HedgedSignaturesOfExactLength) {
    Bytes pk, sk;
    keypair(pk, sk);
    const Bytes msg = {'o', 'd', 'd'};
    Bytes sig1(a.sig_bytes), sig2(a.sig_bytes);
    size_t siglen = 0;
    ASSERT_EQ(a.signature(sig1.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
    ASSERT_EQ(a.signature(sig2.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
    EXPECT_NE(sig1, sig2);
    EXPECT_EQ(a.verify(sig1.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
    EXPECT_EQ(a.verify(sig2.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
    Bytes longer = sig2;
    longer.push_back(0);
    EXPECT_EQ(a.verify(sig2.data(), siglen - 1, msg.data(), msg.size(), pk.data()), -1);
    EXPECT_EQ(a.verify(longer.data(), siglen + 1, msg.data(), msg.size(), pk.data()), -1);
}

INSTANTIATE_TEST_SUITE_P(Mldsa, Api, ::testing::Values(0, 1, 2), set_name);

}  // namespace
}  // namespace kv::test
