// NIST ACVP vectors for ML-DSA (FIPS 204): key generation from the seed,
// Sign_internal (deterministic and hedged) and signature verification through
// the external, internal-message and internal-mu interfaces. Every case of
// every file runs; a case kind we do not know fails the test.
#include <gtest/gtest.h>

#include <set>

#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"
#include "tests/cpp/mldsa/sets.h"

namespace kv::test {
namespace {

// Replays the ACVP case files against the functions in the MldsaSet table. Each test loads a file,
// checks the fields of every case, picks the row by set name, decodes the hex inputs and compares
// the result with the recorded one. Input lengths are asserted before the calls that take bare
// pointers, and counters filled in the loops show at the end that the expected cases ran. The path
// is relative, so the tests have to start in the directory that contains tests/.
const std::string kDir = "tests/vectors/mldsa/";

TEST(MldsaAcvp, KeyGenFromSeed) {
    Json doc = Json::load(kDir + "acvp_keygen.json");
    size_t n = 0;
    for (const Json &c : doc["cases"].list()) {
        ASSERT_TRUE(c.keys_within({"set", "tcId", "seed", "pk", "sk"}));
        const MldsaSet &s = set_named(c["set"].s());
        Bytes seed = unhex(c["seed"].s());
        // keygen takes the seed without a length, so a short one would be read past its end.
        ASSERT_EQ(seed.size(), 32u);
        Bytes pk(s.pk_bytes), sk(s.sk_bytes);
        s.keygen(pk.data(), sk.data(), seed.data());
        EXPECT_EQ(hex(pk), c["pk"].s()) << s.name << " tcId " << c["tcId"].i64();
        EXPECT_EQ(hex(sk), c["sk"].s()) << s.name << " tcId " << c["tcId"].i64();
        n++;
    }
    // Pins the number of cases, since a loop over a shortened list would pass unnoticed.
    EXPECT_EQ(n, 75u);
}

TEST(MldsaAcvp, SignInternal) {
    Json doc = Json::load(kDir + "acvp_siggen_internal.json");
    size_t det = 0, hedged = 0;
    for (const Json &c : doc["cases"].list()) {
        ASSERT_TRUE(c.keys_within({"set", "tcId", "deterministic", "sk", "message", "rnd", "signature"}));
        const MldsaSet &s = set_named(c["set"].s());
        Bytes sk = unhex(c["sk"].s()), msg = unhex(c["message"].s()), rnd = unhex(c["rnd"].s());
        ASSERT_EQ(sk.size(), s.sk_bytes);
        ASSERT_EQ(rnd.size(), 32u);
        // Both kinds take the same call below, with rnd passed as given. The flag only selects the
        // counter and the check that a deterministic case carries 32 zero bytes.
        if (c["deterministic"].boolean()) {
            EXPECT_EQ(rnd, Bytes(32, 0)) << "deterministic case with non-zero rnd";
            det++;
        } else {
            hedged++;
        }
        Bytes sig(s.sig_bytes);
        // A return of 0 means a signature was written. Any other value ends the test before the
        // unfilled buffer is compared.
        ASSERT_EQ(s.sign_internal(sig.data(), msg.data(), msg.size(), rnd.data(), sk.data()), 0);
        EXPECT_EQ(hex(sig), c["signature"].s()) << s.name << " tcId " << c["tcId"].i64();
    }
    EXPECT_EQ(det, 30u);
    EXPECT_EQ(hedged, 30u);
}

// acvp_sigver.json: each case names the interface it was made for.
TEST(MldsaAcvp, SigVer) {
    Json doc = Json::load(kDir + "acvp_sigver.json");
    std::map<std::string, size_t> seen;
    for (const Json &c : doc["cases"].list()) {
        ASSERT_TRUE(c.keys_within(
            {"set", "tcId", "interface", "pk", "context", "message", "mu", "signature", "testPassed"}));
        const MldsaSet &s = set_named(c["set"].s());
        const std::string &iface = c["interface"].s();
        // The signature length is not asserted, unlike that of the key: it is passed on, and
        // judging it is left to the verifier.
        Bytes pk = unhex(c["pk"].s()), sig = unhex(c["signature"].s());
        ASSERT_EQ(pk.size(), s.pk_bytes);
        int rc;
        // The interface decides which inputs are read: message and context, message alone, or a
        // ready 64-byte mu. The allowed keys above are the union of the three.
        if (iface == "external-pure") {
            Bytes msg = unhex(c["message"].s()), ctx = unhex(c["context"].s());
            rc = s.verify_message(sig.data(), sig.size(), msg.data(), msg.size(), ctx.data(), ctx.size(), pk.data());
        } else if (iface == "internal-message") {
            Bytes msg = unhex(c["message"].s());
            rc = s.verify_internal(sig.data(), sig.size(), msg.data(), msg.size(), pk.data());
        } else if (iface == "internal-mu") {
            Bytes mu = unhex(c["mu"].s());
            ASSERT_EQ(mu.size(), 64u);
            rc = s.verify_mu(sig.data(), sig.size(), mu.data(), pk.data());
        } else {
            FAIL() << "unknown interface " << iface;
        }
        // Only zero counts as accepted, so a case that should fail is met by any non-zero return.
        EXPECT_EQ(rc == 0, c["testPassed"].boolean()) << s.name << " " << iface << " tcId " << c["tcId"].i64();
        seen[iface]++;
    }
    // Comparing whole maps checks the names as well as the counts, 135 cases in all.
    EXPECT_EQ(seen, (std::map<std::string, size_t>{{"external-pure", 45}, {"internal-message", 45}, {"internal-mu", 45}}));
}

// acvp_sigver_internal_2024.json: Verify_internal on M', with NIST's reason.
TEST(MldsaAcvp, SigVerInternal2024) {
    Json doc = Json::load(kDir + "acvp_sigver_internal_2024.json");
    const std::set<std::string> reasons = {"no modification", "modify message", "modify signature", "z too large",
                                           "too many hints"};
    std::map<std::string, size_t> seen;
    for (const Json &c : doc["cases"].list()) {
        ASSERT_TRUE(c.keys_within({"set", "tcId", "pk", "message", "signature", "testPassed", "reason"}));
        const MldsaSet &s = set_named(c["set"].s());
        const std::string &reason = c["reason"].s();
        ASSERT_TRUE(reasons.count(reason)) << "unknown case kind " << reason;
        // Checks the vector file itself: only an unmodified case may be marked as passing.
        EXPECT_EQ(c["testPassed"].boolean(), reason == "no modification");
        Bytes pk = unhex(c["pk"].s()), sig = unhex(c["signature"].s()), msg = unhex(c["message"].s());
        ASSERT_EQ(pk.size(), s.pk_bytes);
        int rc = s.verify_internal(sig.data(), sig.size(), msg.data(), msg.size(), pk.data());
        EXPECT_EQ(rc == 0, c["testPassed"].boolean()) << s.name << " " << reason << " tcId " << c["tcId"].i64();
        seen[reason]++;
    }
    // Every key in seen was asserted to be in reasons, so equal sizes mean that each reason
    // occurred at least once. The number of cases per reason is not pinned.
    EXPECT_EQ(seen.size(), reasons.size());
}

}  // namespace
}  // namespace kv::test
