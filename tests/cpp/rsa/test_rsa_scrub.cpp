// The depth the RSA units wipe after each call into BearSSL with secrets
// (components/rsa/bearssl_scrub.h) against BearSSL's stack use in those very
// calls, measured on a painted stack: key generation, the private operation,
// and the public operation modulo a prime (the recomputation of qInv).
#include <bearssl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/config.h"
#include "components/rsa/bearssl_scrub.h"
#include "tests/cpp/common/stack_residue.h"

namespace kv::test {
namespace {

constexpr bool kAddressSanitizer = KV_ASAN;

TEST(RsaScrub, WipedDepthCoversBearSslFrames) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer moves frames to its fake stack; measured in the normal build";
    if (std::getenv("KV_SANITIZED") != nullptr) GTEST_SKIP() << "sanitizer run: frames are not the shipped ones";
    br_hmac_drbg_context drbg;
    br_hmac_drbg_init(&drbg, &br_sha256_vtable, "scrub depth", 11);
    size_t deepest = 0;
    // BearSSL sizes its work buffers for its largest modulus, not for the
    // key at hand; both sizes and both exponents are measured all the same.
    const struct {
        unsigned bits;
        uint32_t e;
    } cases[] = {{2048, 65537}, {3072, 3}};
    for (const auto [bits, e] : cases) {
        {
            {
                std::vector<uint8_t> kpriv(BR_RSA_KBUF_PRIV_SIZE(3072)), kpub(BR_RSA_KBUF_PUB_SIZE(3072));
                br_rsa_private_key sk;
                br_rsa_public_key pk;
                uint32_t ok = 0;
                auto keygen = [&] {
                    ok = br_rsa_i31_keygen(&drbg.vtable, &sk, kpriv.data(), &pk, kpub.data(), bits, e);
                };
                const size_t kg = run_on_painted_stack(keygen).depth;
                ASSERT_EQ(ok, 1u);

                std::vector<uint8_t> x(pk.nlen, 0x5c);
                x[0] = 0x01;
                auto priv = [&] { ok = br_rsa_i31_private(x.data(), &sk); };
                const size_t pv = run_on_painted_stack(priv).depth;
                ASSERT_EQ(ok, 1u);

                // q^(p-2) mod p, with p as modulus and p - 2 as exponent.
                std::vector<uint8_t> pm2(sk.p, sk.p + sk.plen), y(sk.q, sk.q + sk.qlen);
                pm2[sk.plen - 1] = static_cast<uint8_t>(pm2[sk.plen - 1] - 2);  // p is odd and > 2
                br_rsa_public_key mod_p{sk.p, sk.plen, pm2.data(), pm2.size()};
                auto pub = [&] { ok = br_rsa_i31_public(y.data(), y.size(), &mod_p); };
                const size_t pb = run_on_painted_stack(pub).depth;
                ASSERT_EQ(ok, 1u);

                std::printf("RSA-%u e=%u: BearSSL stack bytes: keygen %zu, private %zu, public mod p %zu\n",
                                bits, e, kg, pv, pb);
                for (size_t d : {kg, pv, pb}) deepest = d > deepest ? d : deepest;
            }
        }
    }
    std::printf("deepest %zu bytes; wiped after each call: %zu bytes\n", deepest, rsa::kBearSslStackBytes);
    EXPECT_LE(deepest, rsa::kBearSslStackBytes);
}

}  // namespace
}  // namespace kv::test
