// Self-test of the valgrind constant-time harness, compiled into every test
// executable registered with kv_add_ct_test: a table read at a secret index.
// In a KV_CTGRIND build under valgrind this case must be reported (ctest runs
// it alone and expects the failure), which shows that secrets marked with
// KV_SECRET are tracked in that executable; without valgrind it is a plain test.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/ctgrind.h"

namespace {

TEST(ConstantTimeHarness, SecretTableIndexMustBeFlagged) {
    static const volatile uint8_t table[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t secret[1] = {9};
    KV_SECRET(secret, 1);
    uint8_t got = table[secret[0] & 15];
    KV_PUBLIC(&got, 1);
    EXPECT_EQ(got, 9);
}

}  // namespace
