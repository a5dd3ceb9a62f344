// The bound on ML-DSA's signing loop (FIPS 204 Appendix C: no lower than 814
// candidates): counted through the deterministic entry point, on a crafted
// secret key (s1 and s2 at the most negative encodable value, t0 at its
// extreme) that rejects many candidates. No timing.
#include <gtest/gtest.h>

#include <vector>

#include "tests/cpp/mldsa/sets.h"

namespace kv::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A generated key with every s1 and s2 byte 0xFF (coefficients eta - 7 or
// eta - 15) and every t0 byte 0xFF (coefficients -4095).
Bytes crafted_key(const MldsaSet &s) {
    Bytes pk(s.pk_bytes), sk(s.sk_bytes);
    const uint8_t xi[32] = {7};
    s.keygen(pk.data(), sk.data(), xi);
    const size_t k = (s.pk_bytes - 32) / 320;
    for (size_t i = 128; i < s.sk_bytes; i++) sk[i] = 0xFF;  // s1, s2, t0 (k * 416 bytes)
    EXPECT_GT(s.sk_bytes, 128 + k * 416);
    return sk;
}

TEST(MldsaSigningBound, IsTheLeastThatFips204Allows) { EXPECT_EQ(mldsa::SIGN_MAX_ITERATIONS, 814u); }

// For each set: find a message representative that needs n >= 2 candidates;
// under a bound of n - 1 signing fails with the signature zeroed after exactly
// n - 1 candidates, under a bound of n it gives sign_mu's signature.
TEST(MldsaSigningBound, StopsAfterTheBoundWithTheSignatureZeroed) {
    for (const MldsaSet &s : kSets) {
        SCOPED_TRACE(s.name);
        const Bytes sk = crafted_key(s);
        const uint8_t rnd[32] = {};
        uint8_t mu[64] = {};
        Bytes sig(s.sig_bytes), ref(s.sig_bytes);
        uint32_t n = 0;
        for (mu[0] = 0; mu[0] < 64; mu[0]++) {
            ASSERT_EQ(s.sign_mu_bounded(sig.data(), mu, rnd, sk.data(), mldsa::SIGN_MAX_ITERATIONS, &n), 0);
            ASSERT_GE(n, 1u);
            ASSERT_LE(n, mldsa::SIGN_MAX_ITERATIONS);
            if (n >= 2) break;
        }
        ASSERT_GE(n, 2u) << "every message representative signed at the first candidate";
        ASSERT_EQ(s.sign_mu(ref.data(), mu, rnd, sk.data()), 0);
        EXPECT_EQ(sig, ref);

        uint32_t count = 0;
        Bytes out(s.sig_bytes, 0xA5);
        EXPECT_EQ(s.sign_mu_bounded(out.data(), mu, rnd, sk.data(), n - 1, &count), -1);
        EXPECT_EQ(count, n - 1);
        EXPECT_EQ(out, Bytes(s.sig_bytes, 0));
        EXPECT_EQ(s.sign_mu_bounded(out.data(), mu, rnd, sk.data(), n, &count), 0);
        EXPECT_EQ(count, n);
        EXPECT_EQ(out, ref);
    }
}

}  // namespace
}  // namespace kv::test
