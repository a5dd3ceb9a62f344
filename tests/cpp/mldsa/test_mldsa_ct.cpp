// Constant-time check of ML-DSA key generation and signing. In a KV_CTGRIND
// build, run under valgrind's memcheck: the seed xi, the secret parts of the
// secret key (K, s1, s2, t0) and rnd are marked undefined, so any branch or
// memory index computed from them is reported, except where the library
// declares a value public (its challenge, its rejection decisions, the
// accepted signature, the public key). rho and tr in the secret key are public
// by definition. Without valgrind the same cases run as functional tests.
// The harness self-test (*MustBeFlagged) is tests/cpp/common/ct_selftest.cpp,
// compiled into this executable by kv_add_ct_test.
#include <gtest/gtest.h>

#include <vector>

#include "common/ctgrind.h"
#include "components/mldsa/layout.h"
#include "components/mldsa/mldsa.h"

namespace kv::mldsa {
namespace {

template <Params P>
void keygen_and_sign_on_secrets() {
    using L = Layout<P>;
    for (int trial = 0; trial < 2; trial++) {
        std::vector<uint8_t> pk(P.pk_bytes), sk(P.sk_bytes), sig(P.sig_bytes);
        uint8_t xi[SEED_BYTES], rnd[SEED_BYTES], mu[CRH_BYTES];
        for (size_t i = 0; i < SEED_BYTES; i++) {
            xi[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(trial));
            rnd[i] = static_cast<uint8_t>(i * 13 + 1);
        }
        for (size_t i = 0; i < CRH_BYTES; i++) mu[i] = static_cast<uint8_t>(i + 5 * static_cast<size_t>(trial));
        KV_SECRET(xi, sizeof xi);
        keygen_internal<P>(pk.data(), sk.data(), xi);
        KV_PUBLIC(pk.data(), pk.size());                    // the public key is published
        KV_PUBLIC(sk.data() + L::SK_RHO, SEED_BYTES);       // rho: also in the public key
        KV_PUBLIC(sk.data() + L::SK_TR, CRH_BYTES);         // tr = H(pk)

        KV_SECRET(rnd, sizeof rnd);
        ASSERT_EQ(sign_mu<P>(sig.data(), mu, rnd, sk.data()), 0);
        KV_PUBLIC(sig.data(), sig.size());  // the signature is published
        // Hedged signing through the message form, then the secrets are released for checking.
        const uint8_t msg[5] = {'h', 'e', 'l', 'l', 'o'};
        std::vector<uint8_t> sig2(P.sig_bytes);
        ASSERT_EQ(sign_message<P>(sig2.data(), msg, sizeof msg, nullptr, 0, rnd, sk.data()), 0);
        KV_PUBLIC(sig2.data(), sig2.size());
        KV_PUBLIC(sk.data(), sk.size());
        EXPECT_EQ(verify_mu<P>(sig.data(), sig.size(), mu, pk.data()), 0);
        EXPECT_EQ(verify_message<P>(sig2.data(), sig2.size(), msg, sizeof msg, nullptr, 0, pk.data()), 0);
    }
}

TEST(MldsaConstantTime, KeygenAndSignOnSecrets44) { keygen_and_sign_on_secrets<ML_DSA_44>(); }
TEST(MldsaConstantTime, KeygenAndSignOnSecrets65) { keygen_and_sign_on_secrets<ML_DSA_65>(); }
TEST(MldsaConstantTime, KeygenAndSignOnSecrets87) { keygen_and_sign_on_secrets<ML_DSA_87>(); }

}  // namespace
}  // namespace kv::mldsa
