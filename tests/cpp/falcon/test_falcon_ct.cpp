// Constant-time check of Falcon signing and of the samplers. In a KV_CTGRIND
// build, run under valgrind's memcheck: the secret key's f, g, F and the
// sampler seed are marked undefined, so any branch or table index computed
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

TEST(FalconConstantTime, KeygenGaussianOnSecretSeed) {
    for (const Params *p : {&FALCON512, &FALCON1024}) {
        uint8_t seed[SEED_BYTES];
        std::memset(seed, 0x52, sizeof seed);
        KV_SECRET(seed, sizeof seed);
        ByteSource src;
        source_init_shake(src, seed, sizeof seed);
        int32_t acc = 0;
        for (int k = 0; k < 2048; k++) acc += gaussian_fg(*p, src);
        KV_PUBLIC(&acc, sizeof acc);
        KV_PUBLIC(seed, sizeof seed);
        EXPECT_LT(acc < 0 ? -acc : acc, 2048 * 4);
    }
}

}  // namespace
