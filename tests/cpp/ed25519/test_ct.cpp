// Constant-time check of key generation and signing. In a KV_CTGRIND build,
// run under valgrind's memcheck: the seed is marked undefined, so any branch
// or table index computed from it (or from anything derived from it) is
// reported. Outputs are declared public where they leave the operation.
// Without valgrind the same cases run as plain functional tests.
// The harness self-test (*MustBeFlagged) is tests/cpp/common/ct_selftest.cpp,
// compiled into this executable by kv_add_ct_test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "adapters/ed25519_api.h"
#include "common/cpu.h"
#include "common/ctgrind.h"
#include "common/sign_api.h"
#include "components/ed25519/native/x86_64/kernels.h"

#if defined(KV_CTGRIND) && KV_HAVE_AVX2_KERNELS
#include <valgrind/valgrind.h>
#endif

namespace {

// Under valgrind, which runs adcx/adox but hides ADX from cpuid, the
// processor's BMI2 is taken as enough, so that the x86-64 kernels are the
// ones checked (the run with --kv-portable checks the portable path). The
// test states which path it checks and fails if it is not the one expected.
void choose_path() {
#if KV_HAVE_AVX2_KERNELS
#if defined(KV_CTGRIND)
    if (RUNNING_ON_VALGRIND) kv::ed25519::assume_adx_for_testing(true);
#endif
    const bool bmi2 = kv::ed25519::use_bmi2_adx();
    std::printf("Ed25519 kernels checked: %s\n", bmi2 ? "BMI2/ADX" : "portable");
#if defined(KV_CTGRIND)
    if (RUNNING_ON_VALGRIND) {
        EXPECT_EQ(bmi2, kv::cpu::use_avx2());
    }
#endif
#endif
}

// Messages of 100 bytes (the nonce hash prefix || M ends in single blocks)
// and of 600 (it also runs whole pairs of blocks through SHA-512's
// assembly), so that both forms of the compression see secret input.
TEST(Ed25519ConstantTime, KeygenAndSignOnSecretSeed) {
    choose_path();
    for (size_t mlen : {size_t{100}, size_t{600}}) {
        for (int trial = 0; trial < 3; trial++) {
            uint8_t pk[32], sk[64], sig[64], m[600];
            for (int i = 0; i < 32; i++) sk[i] = static_cast<uint8_t>(i * 29 + trial);
            for (size_t i = 0; i < mlen; i++) m[i] = static_cast<uint8_t>(i + trial);
            KV_SECRET(sk, 32);
            kv::ed25519::keypair_from_seed(pk, sk);
            KV_PUBLIC(pk, 32);       // the public key is public by definition
            KV_PUBLIC(sk + 32, 32);  // the copy of it in the secret key
            size_t siglen = 0;
            ASSERT_EQ(ed25519_crypto_sign_signature(sig, &siglen, m, mlen, sk), 0);
            KV_PUBLIC(sig, 64);  // the signature is published
            KV_PUBLIC(sk, 32);
            EXPECT_EQ(ed25519_crypto_sign_verify(sig, 64, m, mlen, pk), 0);
        }
    }
}

}  // namespace
