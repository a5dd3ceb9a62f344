// Constant-time check of HAWK key generation and signing. In a KV_CTGRIND
// build, run under valgrind's memcheck: every random draw (the key-generation
// seeds, the salt and sampler randomness) and the secret fields of the secret
// key (kgseed, F mod 2, G mod 2) are marked undefined, so any branch or memory
// index computed from them is reported, except where the component declares a
// value public (rejection decisions, the salt, the accepted s1, the public
// quadratic form). Without valgrind the same cases run as functional tests.
// The harness self-test (*MustBeFlagged) is tests/cpp/common/ct_selftest.cpp,
// compiled into this executable by kv_add_ct_test.
#include <gtest/gtest.h>

#include <vector>

#include "common/ctgrind.h"
#include "tests/cpp/hawk/hawk_test_util.h"

using namespace kvtest;

namespace {

// Draws from a SHAKE256 stream, marked secret.
struct SecretStream {
    StreamRng s;
    explicit SecretStream(const std::string &label) : s(label) {}
    static void cb(void *ctx, void *dst, size_t len) {
        StreamRng::cb(&static_cast<SecretStream *>(ctx)->s, dst, len);
        KV_SECRET(dst, len);
    }
};

void keygen_and_sign_on_secrets(unsigned logn) {
    const auto &P = params_of(logn);
    for (int trial = 0; trial < 2; trial++) {
        SecretStream rng("ct " + std::to_string(logn) + " " + std::to_string(trial));
        std::vector<uint8_t> pk(P.pk_bytes), sk(P.sk_bytes), sig(P.sig_bytes);
        std::vector<uint8_t> kg(kv::hawk::keygen_scratch_bytes(logn)), st(kv::hawk::sign_scratch_bytes(logn));
        ASSERT_NE(kv::hawk::hawk_keygen(logn, sk.data(), pk.data(), SecretStream::cb, &rng, kg.data(), kg.size()), 0);
        KV_PUBLIC(pk.data(), pk.size());  // the public key is published
        KV_SECRET(sk.data(), sk.size() - P.hpub_bytes);
        KV_PUBLIC(sk.data() + P.sk_bytes - P.hpub_bytes, P.hpub_bytes);  // hpub = SHAKE256(pk)
        const uint8_t msg[6] = {'h', 'a', 'w', 'k', '!', 0};
        kv::keccak::Shake256 sc;
        kv::hawk::hawk_sign_start(&sc);
        kv::hawk::shake_inject(&sc, msg, sizeof msg);
        ASSERT_NE(kv::hawk::hawk_sign_finish(logn, SecretStream::cb, &rng, sig.data(), &sc, sk.data(), st.data(),
                                             st.size()),
                  0);
        KV_PUBLIC(sig.data(), sig.size());  // the signature is published
        KV_PUBLIC(sk.data(), sk.size());
        EXPECT_TRUE(comp_verify(logn, sig, std::vector<uint8_t>(msg, msg + sizeof msg), pk));
    }
}

TEST(HawkConstantTime, KeygenAndSignOnSecrets512) { keygen_and_sign_on_secrets(9); }
TEST(HawkConstantTime, KeygenAndSignOnSecrets1024) { keygen_and_sign_on_secrets(10); }

}  // namespace
