// Stack use of the ML-DSA operations, measured on a painted stack
// (tests/cpp/common/painted_stack.h). The limits are the figures the module
// promises its callers, with the allowances of common/stack_figures.h: the
// ABI's, and for key generation and signing the wipe of the figure that
// follows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "common/stack_figures.h"
#include "tests/cpp/common/painted_stack.h"
#include "tests/cpp/mldsa/api_sets.h"

namespace kv::test {
namespace {

struct Limits {
    size_t keypair, sign, verify;
};

TEST(MldsaStack, WithinTheFiguresPromised) {
    if (const char *why = stack_measurement_skip_reason()) GTEST_SKIP() << why;
    const Limits limits[3] = {{37 * 1024, 51 * 1024, 35 * 1024},
                              {60 * 1024, 78 * 1024, 57 * 1024},
                              {97 * 1024, 121464, 92 * 1024}};
    for (int i = 0; i < 3; i++) {
        const MldsaApi &a = kApis[i];
        std::vector<uint8_t> pk(a.pk_bytes), sk(a.sk_bytes), sig(a.sig_bytes);
        const uint8_t msg[3] = {1, 2, 3};
        size_t siglen = 0;
        int rc[3] = {-1, -1, -1};
        size_t kp = stack_use([&] { rc[0] = a.keypair(pk.data(), sk.data()); });
        size_t sg = stack_use([&] { rc[1] = a.signature(sig.data(), &siglen, msg, 3, sk.data()); });
        size_t vf = stack_use([&] { rc[2] = a.verify(sig.data(), siglen, msg, 3, pk.data()); });
        EXPECT_EQ(rc[0] | rc[1] | rc[2], 0);
        std::printf("%s stack bytes: keypair %zu, sign %zu, verify %zu\n", a.name, kp, sg, vf);
        const size_t wiped = kv::kStackAbiAllowance + kv::kStackWipeAllowance;
        EXPECT_LE(kp, limits[i].keypair + wiped) << a.name;
        EXPECT_LE(sg, limits[i].sign + wiped) << a.name;
        EXPECT_LE(vf, limits[i].verify) << a.name;
    }
}

}  // namespace
}  // namespace kv::test
