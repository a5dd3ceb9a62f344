// Every Wycheproof ML-DSA file, whole: verification (with and without a
// context), signing from the 32-byte seed and signing from the expanded
// secret key, deterministic, hedged (given rnd) and from mu. Key-length cases
// stand for the length check of the callers (the C interface takes keys
// without a length). Cases whose verdict we give differently on purpose are
// listed by id with the reason; an unknown flag or result fails the test.
#include <gtest/gtest.h>

#include <set>

#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"
#include "tests/cpp/mldsa/sets.h"

namespace kv::test {
namespace {

const std::string kDir = "tests/vectors/mldsa/wycheproof/";

struct Difference {
    const char *file;
    long tc_id;
    const char *reason;
};
// Wycheproof expects signing to refuse a secret key whose s1 or s2 has a
// coefficient out of [-eta, eta]. Our signing takes any secret key of the
// right length (it decodes every bit pattern) and must still produce a
// signature of the family's size, so these cases are signed, not refused.
const Difference kDifferences[] = {
    {"mldsa_44_sign_noseed_test.json", 52, "s1 out of range: signed, not refused"},
    {"mldsa_44_sign_noseed_test.json", 53, "s2 out of range: signed, not refused"},
    {"mldsa_65_sign_noseed_test.json", 56, "s1 out of range: signed, not refused"},
    {"mldsa_65_sign_noseed_test.json", 57, "s2 out of range: signed, not refused"},
    {"mldsa_87_sign_noseed_test.json", 47, "s1 out of range: signed, not refused"},
    {"mldsa_87_sign_noseed_test.json", 48, "s2 out of range: signed, not refused"},
};

bool differs(const std::string &file, long id) {
    for (const auto &d : kDifferences)
        if (file == d.file && id == d.tc_id) return true;
    return false;
}

std::set<std::string> flags_of(const Json &t) {
    std::set<std::string> f;
    for (const Json &x : t["flags"].list()) f.insert(x.s());
    return f;
}

bool expect_valid(const Json &t) {
    const std::string &r = t["result"].s();
    if (r != "valid" && r != "invalid") throw std::runtime_error("unknown result " + r);
    return r == "valid";
}

class Verify : public ::testing::TestWithParam<const char *> {};

TEST_P(Verify, WholeFile) {
    const std::string file = GetParam();
    Json doc = Json::load(kDir + file);
    const MldsaSet &s = set_named(doc["algorithm"].s());
    const std::set<std::string> known = {"ValidSignature", "InvalidContext", "IncorrectSignatureLength",
                                         "ModifiedSignature", "InvalidHintsEncoding", "ManySteps",
                                         "BoundaryCondition", "IncorrectPublicKeyLength", "InvalidPrivateKey",
                                         "ZeroPublicKey", "InfinityNormViolation", "InvalidSignature",
                                         "MissingReduction"};
    size_t n = 0;
    for (const Json &g : doc["testGroups"].list()) {
        ASSERT_EQ(g["type"].s(), "MlDsaVerify");
        Bytes pk = unhex(g["publicKey"].s());
        for (const Json &t : g["tests"].list()) {
            n++;
            const long id = t["tcId"].i64();
            for (const auto &f : flags_of(t)) ASSERT_TRUE(known.count(f)) << file << " unknown flag " << f;
            ASSERT_TRUE(t.keys_within({"tcId", "comment", "flags", "msg", "ctx", "sig", "result"})) << file << " " << id;
            Bytes msg = unhex(t["msg"].s()), sig = unhex(t["sig"].s());
            Bytes ctx = t.has("ctx") ? unhex(t["ctx"].s()) : Bytes();
            bool valid;
            if (pk.size() != s.pk_bytes) {
                valid = false;  // refused by the length check
            } else {
                valid = s.verify_message(sig.data(), sig.size(), msg.data(), msg.size(), ctx.data(), ctx.size(),
                                         pk.data()) == 0;
            }
            EXPECT_EQ(valid, expect_valid(t)) << file << " tcId " << id << " " << t["comment"].s();
        }
    }
    EXPECT_EQ(static_cast<long>(n), doc["numberOfTests"].i64());
}

INSTANTIATE_TEST_SUITE_P(Mldsa, Verify,
                         ::testing::Values("mldsa_44_verify_test.json", "mldsa_65_verify_test.json",
                                           "mldsa_87_verify_test.json"));

class Sign : public ::testing::TestWithParam<const char *> {};

TEST_P(Sign, WholeFile) {
    const std::string file = GetParam();
    const bool from_seed = file.find("_seed_") != std::string::npos;
    Json doc = Json::load(kDir + file);
    const MldsaSet &s = set_named(doc["algorithm"].s());
    const std::set<std::string> known = {"ValidSignature", "InvalidContext", "ManySteps", "BoundaryCondition",
                                         "IncorrectPrivateKeyLength", "InvalidPrivateKey", "Internal",
                                         "Randomized"};
    size_t n = 0, differing = 0;
    for (const Json &g : doc["testGroups"].list()) {
        ASSERT_EQ(g["type"].s(), "MlDsaSign");
        // Groups of keys of a wrong length have no public key (null).
        Bytes pk = g["publicKey"].kind == Json::Null ? Bytes() : unhex(g["publicKey"].s());
        Bytes sk;
        bool key_ok;
        if (from_seed) {
            Bytes seed = unhex(g["privateSeed"].s());
            key_ok = seed.size() == 32;  // a seed of any other length is refused
            if (key_ok) {
                Bytes our_pk(s.pk_bytes);
                sk.resize(s.sk_bytes);
                s.keygen(our_pk.data(), sk.data(), seed.data());
                EXPECT_EQ(hex(our_pk), hex(pk)) << file << " key from seed " << g["privateSeed"].s();
            }
        } else {
            sk = unhex(g["privateKey"].s());
            key_ok = sk.size() == s.sk_bytes;  // refused by the length check
        }
        for (const Json &t : g["tests"].list()) {
            n++;
            const long id = t["tcId"].i64();
            ASSERT_TRUE(t.keys_within({"tcId", "comment", "flags", "msg", "ctx", "mu", "rnd", "sig", "result"}))
                << file << " " << id;
            const auto flags = flags_of(t);
            for (const auto &f : flags) ASSERT_TRUE(known.count(f)) << file << " unknown flag " << f;
            const bool want = expect_valid(t);
            if (!key_ok) {
                EXPECT_FALSE(want) << file << " tcId " << id;
                EXPECT_TRUE(flags.count("IncorrectPrivateKeyLength")) << file << " tcId " << id;
                continue;
            }
            Bytes rnd = t.has("rnd") ? unhex(t["rnd"].s()) : Bytes(32, 0);
            ASSERT_EQ(rnd.size(), 32u);
            Bytes ctx = t.has("ctx") ? unhex(t["ctx"].s()) : Bytes();
            Bytes sig(s.sig_bytes, 0xAA);
            int rc;
            if (t.has("msg")) {
                Bytes msg = unhex(t["msg"].s());
                rc = s.sign_message(sig.data(), msg.data(), msg.size(), ctx.data(), ctx.size(), rnd.data(),
                                    sk.data());
                if (rc == 0 && t.has("mu")) {
                    // Our mu for the same message must be theirs: sign from their mu too.
                    Bytes mu = unhex(t["mu"].s()), sig2(s.sig_bytes);
                    ASSERT_EQ(s.sign_mu(sig2.data(), mu.data(), rnd.data(), sk.data()), 0);
                    EXPECT_EQ(hex(sig2), hex(sig)) << file << " tcId " << id << " (from mu)";
                }
                if (rc == 0 && pk.size() == s.pk_bytes && want) {
                    EXPECT_EQ(s.verify_message(sig.data(), sig.size(), msg.data(), msg.size(), ctx.data(), ctx.size(),
                                               pk.data()),
                              0)
                        << file << " tcId " << id;
                }
            } else {
                ASSERT_TRUE(flags.count("Internal")) << file << " tcId " << id << ": neither msg nor Internal";
                Bytes mu = unhex(t["mu"].s());
                ASSERT_EQ(mu.size(), 64u);
                rc = s.sign_mu(sig.data(), mu.data(), rnd.data(), sk.data());
                if (rc == 0) {
                    EXPECT_EQ(s.verify_mu(sig.data(), sig.size(), mu.data(), pk.data()), 0);
                }
            }
            if (differs(file, id)) {
                differing++;
                EXPECT_FALSE(want) << file << " tcId " << id << " is listed as differing but expects valid";
                EXPECT_TRUE(flags.count("InvalidPrivateKey")) << file << " tcId " << id;
                EXPECT_EQ(rc, 0) << file << " tcId " << id << ": any key of the right length must sign";
                continue;
            }
            EXPECT_EQ(rc == 0, want) << file << " tcId " << id << " " << t["comment"].s();
            if (want) {
                EXPECT_EQ(hex(sig), t["sig"].s()) << file << " tcId " << id << " " << t["comment"].s();
            } else {
                EXPECT_EQ(sig, Bytes(s.sig_bytes, 0)) << "a refused signature leaves zeros";
            }
        }
    }
    EXPECT_EQ(static_cast<long>(n), doc["numberOfTests"].i64());
    EXPECT_EQ(differing, from_seed ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Mldsa, Sign,
                         ::testing::Values("mldsa_44_sign_seed_test.json", "mldsa_65_sign_seed_test.json",
                                           "mldsa_87_sign_seed_test.json", "mldsa_44_sign_noseed_test.json",
                                           "mldsa_65_sign_noseed_test.json", "mldsa_87_sign_noseed_test.json"));

}  // namespace
}  // namespace kv::test
