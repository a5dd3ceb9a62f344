// The hawk512 / hawk1024 signing units: signature-length rules,
// padding and cross-family cases, the attached layout (message || signature),
// the component's scratch and degree checks, and the scratch sizes the units
// pass (exactly 6n + 7 for signing, 10n + 7 for verification), which suffice
// at every alignment while one byte less is refused. What every entry point
// leaves in its outputs (failures of randombytes at every draw, canaries, odd
// addresses, in-place use) is tested for all families at once
// (tests/cpp/common/test_sign_contract.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "adapters/hawk_unit.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/hawk/hawk_test_util.h"

using namespace kvtest;

namespace {

// A key pair and a signature from the reference's vectors (valid case 5,
// whose signature has zero padding after the encoded s1).
struct Fixture {
    std::vector<uint8_t> pk, sk, msg, sig;
    size_t padding = 0;
};

Fixture fixture(unsigned logn) {
    Json j = Json::load(vec_path(logn == 9 ? "hawk512.json" : "hawk1024.json"));
    const Json &c = j["valid"][4];
    Fixture fx{c["pk"].bytes(), c["sk"].bytes(), c["msg"].bytes(), c["sig"].bytes(),
               static_cast<size_t>(c["padding_len"].i64())};
    return fx;
}

class HawkApi : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { kv::test::rng_reset(); }
    void TearDown() override { kv::test::rng_reset(); }
};

TEST_P(HawkApi, DetachedSignatureLengthRules) {
    const unsigned logn = GetParam();
    const Api api = api_for(logn);
    const size_t SIG = api.bytes();
    Fixture fx = fixture(logn);
    ASSERT_GT(fx.padding, 0u);
    const uint8_t *m = fx.msg.data();
    const size_t ml = fx.msg.size();
    EXPECT_EQ(api.verify(fx.sig.data(), SIG, m, ml, fx.pk.data()), 0);
    // Extra bytes after a valid signature are not read.
    for (uint8_t extra : {0x00, 0xa5, 0xff}) {
        std::vector<uint8_t> longer = fx.sig;
        longer.insert(longer.end(), 7, extra);
        EXPECT_EQ(api.verify(longer.data(), longer.size(), m, ml, fx.pk.data()), 0);
    }
    // Short signatures, down to empty, fail.
    for (size_t len : {SIG - 1, SIG / 2, size_t{1}, size_t{0}})
        EXPECT_EQ(api.verify(fx.sig.data(), len, m, ml, fx.pk.data()), -1) << len;
    // Every padding byte must stay zero.
    for (size_t off : {SIG - fx.padding, SIG - 1}) {
        std::vector<uint8_t> bad = fx.sig;
        bad[off] = 0x01;
        EXPECT_EQ(api.verify(bad.data(), SIG, m, ml, fx.pk.data()), -1) << off;
    }
}

TEST(HawkApiCross, FamiliesDoNotAcceptEachOther) {
    Fixture a = fixture(9), b = fixture(10);
    const Api h512 = api_for(9), h1024 = api_for(10);
    // A HAWK-512 signature is shorter than a HAWK-1024 one.
    EXPECT_EQ(h1024.verify(a.sig.data(), a.sig.size(), a.msg.data(), a.msg.size(), b.pk.data()), -1);
    // A HAWK-1024 signature given to HAWK-512: its first 555 bytes with a HAWK-512 key.
    EXPECT_EQ(h512.verify(b.sig.data(), b.sig.size(), b.msg.data(), b.msg.size(), a.pk.data()), -1);
    // The HAWK-1024 key's first 1024 bytes are not a HAWK-512 key for HAWK-1024's signature.
    EXPECT_EQ(h512.verify(b.sig.data(), b.sig.size(), b.msg.data(), b.msg.size(), b.pk.data()), -1);
}

// Signed messages are the message followed by its signature; a changed
// byte of either part is refused.
TEST_P(HawkApi, AttachedLayoutMessageFirst) {
    const unsigned logn = GetParam();
    const Api api = api_for(logn);
    const size_t SIG = api.bytes();
    Fixture fx = fixture(logn);
    for (size_t L : {size_t{0}, size_t{1}, size_t{33}, size_t{1000}}) {
        std::vector<uint8_t> m(L);
        for (size_t i = 0; i < L; i++) m[i] = static_cast<uint8_t>(i * 7 + 1);
        std::vector<uint8_t> sm(L + SIG);
        size_t smlen = 0;
        ASSERT_EQ(api.sign(sm.data(), &smlen, m.data(), L, fx.sk.data()), 0);
        ASSERT_EQ(smlen, L + SIG);
        EXPECT_TRUE(std::equal(m.begin(), m.end(), sm.begin()));
        EXPECT_EQ(api.verify(sm.data() + L, SIG, m.data(), L, fx.pk.data()), 0);
        std::vector<uint8_t> out(smlen);
        size_t mlen = 0;
        ASSERT_EQ(api.open(out.data(), &mlen, sm.data(), smlen, fx.pk.data()), 0);
        EXPECT_EQ(mlen, L);
        for (size_t off : {size_t{0}, L / 2, L, L + SIG / 2, L + SIG - 1}) {
            if (off >= smlen) continue;
            std::vector<uint8_t> bad = sm;
            bad[off] ^= 0x10;
            EXPECT_EQ(api.open(out.data(), &mlen, bad.data(), smlen, fx.pk.data()), -1) << L << " " << off;
        }
    }
}

TEST_P(HawkApi, ComponentRefusesBadDegreeAndSmallScratch) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    Fixture fx = fixture(logn);
    const size_t n = P.n;
    EXPECT_EQ(kv::hawk::sign_scratch_bytes(logn), kv::hawk::sign_scratch_for(n));
    EXPECT_EQ(kv::hawk::verify_scratch_bytes(logn), kv::hawk::verify_scratch_for(n));
    EXPECT_EQ(kv::hawk::keygen_scratch_bytes(logn), kv::hawk::keygen_scratch_for(n));
    for (unsigned bad : {0u, 8u, 11u})
        EXPECT_EQ(kv::hawk::sign_scratch_bytes(bad) + kv::hawk::verify_scratch_bytes(bad) +
                      kv::hawk::keygen_scratch_bytes(bad),
                  0u);
    ScriptedRng rng;
    const size_t most = std::max({kv::hawk::keygen_scratch_bytes(logn), kv::hawk::sign_scratch_bytes(logn),
                                  kv::hawk::verify_scratch_bytes(logn)});
    std::vector<uint8_t> tmp(most + 8), sig(P.sig_bytes);
    kv::keccak::Shake256 sc;
    kv::hawk::hawk_sign_start(&sc);
    EXPECT_EQ(kv::hawk::hawk_sign_finish(logn, ScriptedRng::cb, &rng, sig.data(), &sc, fx.sk.data(), tmp.data(),
                                         kv::hawk::sign_scratch_bytes(logn) - 1),
              0);
    kv::hawk::hawk_sign_start(&sc);
    EXPECT_EQ(kv::hawk::hawk_sign_finish(8, ScriptedRng::cb, &rng, sig.data(), &sc, fx.sk.data(), tmp.data(),
                                         tmp.size()),
              0);
    EXPECT_TRUE(rng.sizes.empty());  // nothing drawn
    kv::hawk::hawk_sign_start(&sc);
    kv::hawk::shake_inject(&sc, fx.msg.data(), fx.msg.size());
    EXPECT_EQ(kv::hawk::hawk_verify_finish(logn, fx.sig.data(), fx.sig.size(), &sc, fx.pk.data(), fx.pk.size(),
                                           tmp.data(), kv::hawk::verify_scratch_bytes(logn) - 1),
              0);
    kv::hawk::hawk_sign_start(&sc);
    kv::hawk::shake_inject(&sc, fx.msg.data(), fx.msg.size());
    EXPECT_NE(kv::hawk::hawk_verify_finish(logn, fx.sig.data(), fx.sig.size(), &sc, fx.pk.data(), fx.pk.size(),
                                           tmp.data() + 3, kv::hawk::verify_scratch_bytes(logn)),
              0);
    std::vector<uint8_t> pk(P.pk_bytes), sk(P.sk_bytes);
    EXPECT_EQ(kv::hawk::hawk_keygen(logn, sk.data(), pk.data(), ScriptedRng::cb, &rng, tmp.data(),
                                    kv::hawk::keygen_scratch_bytes(logn) - 1),
              0);
    EXPECT_EQ(kv::hawk::hawk_keygen(11, sk.data(), pk.data(), ScriptedRng::cb, &rng, tmp.data(), tmp.size()), 0);
    EXPECT_TRUE(rng.sizes.empty());
}

// The scratch sizes the units hand to the component (adapters/hawk_unit.h)
// are the documented ones, 6n + 7 (signing) and 10n + 7 (verification); they
// suffice wherever the area starts (the 7 bytes let the component align it),
// giving the same signature at every offset, and one byte less is refused
// before anything is drawn.
using Unit512 = kv::hawk_api::Unit<kv::hawk::HAWK512>;
using Unit1024 = kv::hawk_api::Unit<kv::hawk::HAWK1024>;
static_assert(Unit512::SIGN_TMP == 3079 && Unit1024::SIGN_TMP == 6151);
static_assert(Unit512::VERIFY_TMP == 5127 && Unit1024::VERIFY_TMP == 10247);

TEST_P(HawkApi, DocumentedScratchSizesSufficeAtEveryAlignment) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    Fixture fx = fixture(logn);
    const size_t n = P.n;
    EXPECT_EQ(kv::hawk::sign_scratch_bytes(logn), 6 * n + 7);
    EXPECT_EQ(kv::hawk::verify_scratch_bytes(logn), 10 * n + 7);
    std::vector<uint8_t> area(10 * n + 7 + 64), first;
    for (size_t off = 0; off < 8; off++) {
        StreamRng rng("scratch sizes");
        std::vector<uint8_t> sig(P.sig_bytes);
        kv::keccak::Shake256 sc;
        kv::hawk::hawk_sign_start(&sc);
        kv::hawk::shake_inject(&sc, fx.msg.data(), fx.msg.size());
        ASSERT_NE(kv::hawk::hawk_sign_finish(logn, StreamRng::cb, &rng, sig.data(), &sc, fx.sk.data(),
                                             area.data() + off, 6 * n + 7),
                  0)
            << off;
        if (off == 0) first = sig;
        EXPECT_EQ(sig, first) << off;
        for (size_t len : {10 * n + 7, 10 * n + 6}) {
            kv::hawk::hawk_sign_start(&sc);
            kv::hawk::shake_inject(&sc, fx.msg.data(), fx.msg.size());
            EXPECT_EQ(kv::hawk::hawk_verify_finish(logn, sig.data(), sig.size(), &sc, fx.pk.data(), fx.pk.size(),
                                                   area.data() + off, len) != 0,
                      len == 10 * n + 7)
                << off << " " << len;
        }
        ScriptedRng none;
        kv::hawk::hawk_sign_start(&sc);
        EXPECT_EQ(kv::hawk::hawk_sign_finish(logn, ScriptedRng::cb, &none, sig.data(), &sc, fx.sk.data(),
                                             area.data() + off, 6 * n + 6),
                  0)
            << off;
        EXPECT_TRUE(none.sizes.empty());
    }
}

TEST_P(HawkApi, MessageStreamedInPiecesHashesLikeOneShot) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    Fixture fx = fixture(logn);
    std::vector<uint8_t> tmp(kv::hawk::verify_scratch_bytes(logn));
    kv::keccak::Shake256 sc;
    kv::hawk::hawk_sign_start(&sc);
    for (size_t i = 0; i < fx.msg.size(); i += 5)
        kv::hawk::shake_inject(&sc, fx.msg.data() + i, std::min<size_t>(5, fx.msg.size() - i));
    kv::hawk::shake_inject(&sc, nullptr, 0);
    EXPECT_NE(kv::hawk::hawk_verify_finish(logn, fx.sig.data(), P.sig_bytes, &sc, fx.pk.data(), P.pk_bytes,
                                           tmp.data(), tmp.size()),
              0);
}

INSTANTIATE_TEST_SUITE_P(Hawk, HawkApi, ::testing::Values(9u, 10u),
                         [](const auto &i) { return i.param == 9 ? "Hawk512" : "Hawk1024"; });

}  // namespace
