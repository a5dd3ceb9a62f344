// Constant-time check of Falcon key generation and signing. In a KV_CTGRIND
// build, run under valgrind's memcheck: the key-generation seed, the secret
// key's f, g, F and the sampler seed are marked undefined, so any branch or table index computed
// from them is reported, except where the code declares a value public
// (rejection decisions, key validity, the published signature). Without
// valgrind the same cases run as plain functional tests.
// The harness self-test (*MustBeFlagged) is tests/cpp/common/ct_selftest.cpp,
// compiled into this executable by kv_add_ct_test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/ctgrind.h"
#include "components/falcon/falcon.h"
#include "components/falcon/hash_to_point.h"
#include "tests/cpp/common/json.h"

using namespace kv::falcon;

namespace {

TEST(FalconConstantTime, SigningOnSecretKeyAndSeed) {
    for (const Params *p : {&FALCON512, &FALCON1024}) {
        auto kat = kv::test::Json::load("tests/vectors/falcon/falcon" + std::to_string(p->n) + "-kat100-padded.json");
        auto sk = kat["entries"][1]["sk"].bytes(), pk = kat["entries"][1]["pk"].bytes();
        uint8_t nonce[NONCE_BYTES], seed[SEED_BYTES], msg[20];
        std::memset(nonce, 0x31, sizeof nonce);
        std::memset(seed, 0x47, sizeof seed);
        std::memset(msg, 0x05, sizeof msg);
        std::vector<uint8_t> sig(p->sig_bytes);
        KV_SECRET(sk.data() + 1, sk.size() - 1);
        KV_SECRET(seed, sizeof seed);
        ASSERT_EQ(sign_with_randomness(*p, sig.data(), msg, sizeof msg, sk.data(), nonce, seed), 0);
        KV_PUBLIC(sig.data(), sig.size());  // the signature is published
        KV_PUBLIC(sk.data(), sk.size());
        EXPECT_EQ(verify(*p, sig.data(), sig.size(), msg, sizeof msg, pk.data()), 0);
    }
}

// A candidate that is short enough but does not compress is rejected
// without being declassified: with the field one byte shorter than the code
// of the first signature (the same seeds), signing goes through such a
// rejection and must still report nothing.
TEST(FalconConstantTime, UncompressibleCandidateStaysSecret) {
    for (const Params *p : {&FALCON512, &FALCON1024}) {
        auto kat = kv::test::Json::load("tests/vectors/falcon/falcon" + std::to_string(p->n) + "-kat100-padded.json");
        auto sk = kat["entries"][2]["sk"].bytes(), pk = kat["entries"][2]["pk"].bytes();
        uint8_t nonce[NONCE_BYTES], seed[SEED_BYTES], msg[7] = {'c', 'o', 'm', 'p', 'r', 'e', 's'};
        std::memset(nonce, 0x63, sizeof nonce);
        std::memset(seed, 0x29, sizeof seed);
        std::vector<uint8_t> full(p->sig_bytes);
        ASSERT_EQ(sign_with_randomness(*p, full.data(), msg, sizeof msg, sk.data(), nonce, seed), 0);
        size_t code = p->sig_bytes;
        while (full[code - 1] == 0) code--;  // the code ends in a nonzero byte (its last value's 1)
        Params tight = *p;
        tight.sig_bytes = code - 1;
        std::vector<uint8_t> sig(tight.sig_bytes);
        KV_SECRET(sk.data() + 1, sk.size() - 1);
        KV_SECRET(seed, sizeof seed);
        ASSERT_EQ(sign_with_randomness(tight, sig.data(), msg, sizeof msg, sk.data(), nonce, seed), 0);
        KV_PUBLIC(sig.data(), sig.size());  // the signature is published
        KV_PUBLIC(sk.data(), sk.size());
        EXPECT_NE(0, std::memcmp(sig.data(), full.data(), sig.size()));
        sig.resize(p->sig_bytes, 0);
        EXPECT_EQ(verify(*p, sig.data(), sig.size(), msg, sizeof msg, pk.data()), 0);
    }
}

// Whole key generation (sampling f and g, the rejection checks, NTRUSolve,
// h = g / f and the encodings) on a secret seed: one key per set.
TEST(FalconConstantTime, KeygenOnSecretSeed) {
#if !defined(KV_WITH_NTRU)
    GTEST_SKIP() << "built without the NTRU solver";
#endif
    for (const Params *p : {&FALCON512, &FALCON1024}) {
        uint8_t seed[SEED_BYTES];
        std::memset(seed, 0x52, sizeof seed);
        std::vector<uint8_t> pk(p->pk_bytes), sk(p->sk_bytes), sig(p->sig_bytes);
        KV_SECRET(seed, sizeof seed);
        ASSERT_EQ(keygen_from_seed(*p, pk.data(), sk.data(), seed), 0);
        KV_PUBLIC(pk.data(), pk.size());  // the public key is published
        KV_PUBLIC(sk.data(), sk.size());
        KV_PUBLIC(seed, sizeof seed);
        // The key pair works: a signature made with sk verifies under pk.
        uint8_t nonce[NONCE_BYTES], sseed[SEED_BYTES], msg[3] = {'k', 'e', 'y'};
        std::memset(nonce, 0x11, sizeof nonce);
        std::memset(sseed, 0x22, sizeof sseed);
        ASSERT_EQ(sign_with_randomness(*p, sig.data(), msg, sizeof msg, sk.data(), nonce, sseed), 0);
        EXPECT_EQ(verify(*p, sig.data(), sig.size(), msg, sizeof msg, pk.data()), 0);
    }
}

}  // namespace
