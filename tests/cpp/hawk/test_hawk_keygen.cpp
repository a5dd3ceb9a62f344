// HAWK key generation: keys reproduced from the reference's first-draw
// vectors and from the KAT generator's stream, fresh keys that sign and
// verify, and failure of randombytes during key generation.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "components/hawk/codec.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/hawk/hawk_test_util.h"
#include "tests/cpp/hawk/kat_reader.h"
#include "tests/cpp/hawk/nist_drbg.h"

using namespace kvtest;

namespace {

class HawkKeygen : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { kv::test::rng_reset(); }
    void TearDown() override { kv::test::rng_reset(); }
};

struct KeyPair {
    std::vector<uint8_t> pk, sk;
};

KeyPair comp_keygen(unsigned logn, kv::hawk::RandomFn rng, void *ctx) {
    const auto &P = params_of(logn);
    KeyPair kp{std::vector<uint8_t>(P.pk_bytes), std::vector<uint8_t>(P.sk_bytes)};
    std::vector<uint8_t> tmp(kv::hawk::keygen_scratch_bytes(logn));
    if (!kv::hawk::hawk_keygen(logn, kp.sk.data(), kp.pk.data(), rng, ctx, tmp.data(), tmp.size()))
        throw std::runtime_error("hawk_keygen failed");
    return kp;
}

TEST_P(HawkKeygen, FirstDrawVectorsGiveTheReferenceKeys) {
    const unsigned logn = GetParam();
    Json j = Json::load(vec_path(logn == 9 ? "hawk512_keygen_det.json" : "hawk1024_keygen_det.json"));
    ASSERT_EQ(j["tests"].size(), 5u);
    for (const Json &c : j["tests"].list()) {
        SCOPED_TRACE("tcId " + std::to_string(c["tcId"].i64()));
        ASSERT_EQ(c["draws"].size(), 1u);
        ScriptedRng rng;
        rng.draws.push_back(c["draws"][0].bytes());
        KeyPair kp = comp_keygen(logn, ScriptedRng::cb, &rng);
        EXPECT_EQ(rng.sizes.size(), 1u);  // the first seed is accepted
        EXPECT_FALSE(rng.overrun || rng.size_mismatch);
        EXPECT_EQ(hex(kp.pk.data(), kp.pk.size()), c["pk"].s());
        EXPECT_EQ(hex(kp.sk.data(), kp.sk.size()), c["sk"].s());
    }
}

struct DrbgRng {
    NistDrbg *d;
    size_t calls = 0;
    static void cb(void *ctx, void *dst, size_t len) {
        auto *r = static_cast<DrbgRng *>(ctx);
        r->calls++;
        r->d->randombytes(static_cast<uint8_t *>(dst), len);
    }
};

// KAT entries whose key pair we do not reproduce from the generator's stream.
// In each, our key generation accepts an earlier kgseed than the reference:
// the reference's fixed-point NTRU solver gives up on some (f, g) that an
// exact solver solves (HAWK document's key generation notes), so it draws
// again. Wherever both accept the same seed, the keys are identical.
const std::set<long> kKatEarlierSeed512 = {0, 2, 11, 15, 21, 38, 40, 52, 58, 84, 94, 98};
// (Entries 39 and 59 left this list when the solver took fixed per-level
// sizes: their earlier seeds exceed them, and the redraw lands on the
// reference's seed.)
const std::set<long> kKatEarlierSeed1024 = {3,  9,  11, 12, 13, 16, 20, 21, 23, 24, 25, 27, 28, 29, 31, 32, 36,
                                            45, 53, 55, 58, 64, 66, 67, 68, 69, 71, 79, 92, 96, 98};

TEST_P(HawkKeygen, KatKeysFromTheGeneratorStream) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    auto kat = read_kat(vec_path(logn == 9 ? "PQCsignKAT_184.rsp" : "PQCsignKAT_360.rsp"));
    ASSERT_EQ(kat.size(), 100u);
    const auto &earlier = logn == 9 ? kKatEarlierSeed512 : kKatEarlierSeed1024;
    const size_t step = sanitized() ? 10 : 1;
    size_t same_count = 0, tried = 0;
    for (size_t i = 0; i < kat.size(); i += step) {
        const auto &e = kat[i];
        SCOPED_TRACE("count " + std::to_string(e.count));
        // Where the reference's accepted seed sits in the stream.
        NistDrbg dr(e.seed.data());
        size_t ref_draws = 0;
        uint8_t b[40];
        do {
            dr.randombytes(b, P.kgseed_bytes);
            ref_draws++;
        } while (!std::equal(b, b + P.kgseed_bytes, e.sk.begin()) && ref_draws < 5000);
        NistDrbg d(e.seed.data());
        DrbgRng rng{&d};
        KeyPair kp = comp_keygen(logn, DrbgRng::cb, &rng);
        const bool same = kp.pk == e.pk && kp.sk == e.sk;
        tried++;
        if (earlier.count(e.count)) {
            EXPECT_FALSE(same);
            EXPECT_LT(rng.calls, ref_draws);
        } else {
            EXPECT_TRUE(same);
            EXPECT_EQ(rng.calls, ref_draws);
            same_count += same;
            // The KAT signature follows on the same stream.
            auto sig = comp_sign(logn, DrbgRng::cb, &rng, e.msg, kp.sk);
            EXPECT_TRUE(std::equal(sig.begin(), sig.end(), e.sm.begin() + static_cast<long>(e.mlen)));
        }
        EXPECT_TRUE(comp_verify(logn, comp_sign(logn, DrbgRng::cb, &rng, e.msg, kp.sk), e.msg, kp.pk));
    }
    std::printf("HAWK-%zu: %zu of %zu KAT key pairs reproduced\n", P.n, same_count, tried);
}

TEST_P(HawkKeygen, FreshKeysSignAndVerify) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    const Api api = api_for(logn);
    const int keys = sanitized() ? 4 : 40;
    std::vector<uint8_t> prev_pk;
    for (int k = 0; k < keys; k++) {
        std::vector<uint8_t> pk(P.pk_bytes + 8, 0x3c), sk(P.sk_bytes + 8, 0x3c);
        ASSERT_EQ(api.keypair(pk.data(), sk.data()), 0);
        for (size_t i = 0; i < 8; i++) {
            ASSERT_EQ(pk[P.pk_bytes + i], 0x3c);
            ASSERT_EQ(sk[P.sk_bytes + i], 0x3c);
        }
        pk.resize(P.pk_bytes);
        sk.resize(P.sk_bytes);
        EXPECT_NE(pk, prev_pk);
        prev_pk = pk;
        // The key's own consistency: it decodes, and the digest field is SHAKE256(pk).
        std::vector<int16_t> q00(P.n), q01(P.n);
        ASSERT_TRUE(kv::hawk::decode_public(P, pk.data(), q00.data(), q01.data()));
        uint8_t hpub[64];
        kv::keccak::shake256(hpub, P.hpub_bytes, pk.data(), pk.size());
        EXPECT_TRUE(std::equal(hpub, hpub + P.hpub_bytes, sk.end() - static_cast<long>(P.hpub_bytes)));
        for (size_t len : {size_t{0}, size_t{17}, size_t{300}}) {
            std::vector<uint8_t> msg(len, static_cast<uint8_t>(k));
            std::vector<uint8_t> sig(P.sig_bytes);
            size_t siglen = 0;
            ASSERT_EQ(api.signature(sig.data(), &siglen, msg.data(), len, sk.data()), 0);
            EXPECT_EQ(api.verify(sig.data(), siglen, msg.data(), len, pk.data()), 0);
            msg.push_back(1);
            EXPECT_EQ(api.verify(sig.data(), siglen, msg.data(), msg.size(), pk.data()), -1);
        }
    }
}

TEST_P(HawkKeygen, RandombytesFailureWipesAndFails) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    const Api api = api_for(logn);
    // k all-zero seeds first (f = g = -b/2 everywhere: f(1) even, rejected),
    // then randombytes fails at draw k.
    for (long k = 0; k < 4; k++) {
        kv::test::rng_reset();
        std::vector<uint8_t> zeros(static_cast<size_t>(k) * P.kgseed_bytes, 0);
        kv::test::rng_script(zeros.data(), zeros.size());
        kv::test::rng_fail_from(k);
        std::vector<uint8_t> pk(P.pk_bytes, 0x99), sk(P.sk_bytes, 0x99);
        EXPECT_EQ(api.keypair(pk.data(), sk.data()), -1) << k;
        for (uint8_t b : pk) ASSERT_EQ(b, 0);
        for (uint8_t b : sk) ASSERT_EQ(b, 0);
        // No draw after the failure reaches randombytes.
        EXPECT_EQ(kv::test::rng_calls(), k + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Hawk, HawkKeygen, ::testing::Values(9u, 10u),
                         [](const auto &i) { return i.param == 9 ? "Hawk512" : "Hawk1024"; });

}  // namespace
