// Peak stack use of every operation of every family in the build (key pair,
// detached signing, verification), measured on a painted stack
// (tests/cpp/common/painted_stack.h) through the uniform C interface
// (common/sign_api.h; the families of the build from common/family.h).
//
// Each operation is held to its figure in the family table (STACK in
// common/families.def), which the Python wrappers also use to refuse a call
// on a thread with too little stack; none above kStackAnyOperation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/family.h"
#include "tests/cpp/common/painted_stack.h"

namespace kv::test {
namespace {

using kv::Family;
using kv::kFamilies;

constexpr size_t kAnyOperation = kv::kStackAnyOperation;

// The use must stay within the promised figure, never above kAnyOperation.
// The figures are measured with the System V ABI; on Windows they get the
// ABI's allowance, the overall bound does not. Key generation and signing
// end with the wipe of their figure, which reaches kStackWipeAllowance
// further (common/stack_figures.h); verification wipes nothing.
void check(const char *family, const char *op, size_t use, size_t promised, size_t wipe) {
    EXPECT_LE(use, kAnyOperation + wipe) << family << " " << op;
    EXPECT_LE(use, promised + kv::kStackAbiAllowance + wipe) << family << " " << op;
}

TEST(Stack, EveryOperationWithinItsFigure) {
    if (const char *why = stack_measurement_skip_reason()) GTEST_SKIP() << why;
    for (const Family &f : kFamilies) {
        std::vector<uint8_t> pk(f.pk_bytes), sk(f.sk_bytes), sig(f.sig_bytes);
        // Long enough for every hash's multi-block path (SHA-512 runs whole
        // pairs of blocks in a frame of their own).
        std::vector<uint8_t> msg_bytes(1000, 0x5a);
        const uint8_t *msg = msg_bytes.data();
        const size_t mlen = msg_bytes.size();
        size_t siglen = 0;
        int rc[3] = {-1, -1, -1};
        // One untimed round first: the dynamic linker resolves a library
        // function on its first call (lazy binding, with a large register
        // save area on the stack) unless the program was loaded with
        // immediate binding, as the Python module is; the figures are those
        // of the operations themselves.
        (void)stack_use([&] {
            if (f.keypair(pk.data(), sk.data()) == 0 && f.signature(sig.data(), &siglen, msg, mlen, sk.data()) == 0)
                (void)f.verify(sig.data(), siglen, msg, mlen, pk.data());
        });
        const size_t kp = stack_use([&] { rc[0] = f.keypair(pk.data(), sk.data()); });
        const size_t sg = stack_use([&] { rc[1] = f.signature(sig.data(), &siglen, msg, mlen, sk.data()); });
        const size_t vf = stack_use([&] { rc[2] = f.verify(sig.data(), siglen, msg, mlen, pk.data()); });
        EXPECT_EQ(rc[0], 0) << f.prefix;
        EXPECT_EQ(rc[1], 0) << f.prefix;
        EXPECT_EQ(rc[2], 0) << f.prefix;
        std::printf("%-14s stack bytes: keypair %6zu, sign %6zu, verify %6zu\n", f.prefix, kp, sg, vf);
        check(f.prefix, "key pair", kp, f.stack.keypair, kv::kStackWipeAllowance);
        check(f.prefix, "signing", sg, f.stack.sign, kv::kStackWipeAllowance);
        check(f.prefix, "verification", vf, f.stack.verify, 0);
    }
}

}  // namespace
}  // namespace kv::test
