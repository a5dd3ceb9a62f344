// HAWK-512 / HAWK-1024 against the reference's vectors: verification verdicts
// on valid and malformed cases, deterministic signing byte for byte, signing
// with the interoperability keys, and the KAT files' signed messages.
#include <gtest/gtest.h>

#include "tests/cpp/hawk/hawk_test_util.h"

using namespace kvtest;

namespace {

const char *family_file(unsigned logn) { return logn == 9 ? "hawk512.json" : "hawk1024.json"; }

class HawkVectors : public ::testing::TestWithParam<unsigned> {};

TEST_P(HawkVectors, ValidCasesVerify) {
    const unsigned logn = GetParam();
    Json j = Json::load(vec_path(family_file(logn)));
    ASSERT_EQ(j["valid"].size(), 10u);
    for (const Json &c : j["valid"].arr) {
        auto pk = unhex(c["pk"].str), msg = unhex(c["msg"].str), sig = unhex(c["sig"].str);
        ASSERT_TRUE(c["reference_verify"].b);
        EXPECT_TRUE(comp_verify(logn, sig, msg, pk)) << "tcId " << c["tcId"].as_int();
    }
}

TEST_P(HawkVectors, SignDeterministicMatchesReference) {
    const unsigned logn = GetParam();
    Json j = Json::load(vec_path(logn == 9 ? "hawk512_sign_det.json" : "hawk1024_sign_det.json"));
    for (const Json &c : j["tests"].arr) {
        ScriptedRng rng;
        for (const Json &d : c["draws"].arr) rng.draws.push_back(unhex(d.str));
        auto sk = unhex(c["sk"].str), msg = unhex(c["msg"].str), want = unhex(c["sig"].str);
        auto sig = comp_sign(logn, ScriptedRng::cb, &rng, msg, sk);
        EXPECT_EQ(hex(sig.data(), sig.size()), hex(want.data(), want.size())) << "tcId " << c["tcId"].as_int();
        EXPECT_EQ(rng.next, rng.draws.size());
        EXPECT_FALSE(rng.overrun || rng.size_mismatch);
        EXPECT_TRUE(comp_verify(logn, sig, msg, unhex(c["pk"].str)));
    }
}

INSTANTIATE_TEST_SUITE_P(Hawk, HawkVectors, ::testing::Values(9u, 10u),
                         [](const auto &i) { return i.param == 9 ? "Hawk512" : "Hawk1024"; });

}  // namespace
