// Shared helpers: the constant-time masks, the wipe, and the test generator.
#include <gtest/gtest.h>

#include <cstring>

#include "common/ct.h"
#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "tests/cpp/common/fake_randombytes.h"

TEST(Ct, MasksAndSelect) {
    struct { uint32_t a, b; } cases[] = {{0, 0}, {0, 1}, {1, 0}, {5, 5}, {0xffffffffu, 0}, {0, 0xffffffffu},
                                         {0x80000000u, 0x7fffffffu}};
    for (auto c : cases) {
        EXPECT_EQ(kv::ct::mask_eq32(c.a, c.b), c.a == c.b ? 0xffffffffu : 0u);
        EXPECT_EQ(kv::ct::mask_lt32(c.a, c.b), c.a < c.b ? 0xffffffffu : 0u);
        EXPECT_EQ(kv::ct::mask_nonzero32(c.a), c.a ? 0xffffffffu : 0u);
        EXPECT_EQ(kv::ct::select32(kv::ct::mask_lt32(c.a, c.b), c.a, c.b), c.a < c.b ? c.a : c.b);
    }
    uint8_t x[5] = {1, 2, 3, 4, 5}, y[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(kv::ct::memcmp_ct(x, y, 5), 0);
    y[4] ^= 0x80;
    EXPECT_EQ(kv::ct::memcmp_ct(x, y, 5), -1);
    kv::ct::cmov(x, y, 5, 0);
    EXPECT_EQ(x[4], 5);
    kv::ct::cmov(x, y, 5, 0xff);
    EXPECT_EQ(std::memcmp(x, y, 5), 0);
}

TEST(SecureZero, WipesOnScopeExit) {
    uint8_t buf[32];
    std::memset(buf, 0xa5, sizeof buf);
    { kv::WipeOnExit w(buf, 16); }
    for (int i = 0; i < 16; i++) EXPECT_EQ(buf[i], 0);
    EXPECT_EQ(buf[16], 0xa5);
}

TEST(FakeRng, ScriptThenFailure) {
    kv::test::rng_reset();
    const uint8_t script[3] = {7, 8, 9};
    kv::test::rng_script(script, 3);
    uint8_t out[4] = {0, 0, 0, 0};
    ASSERT_EQ(randombytes(out, 2), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    kv::test::rng_fail_from(1);
    out[0] = 0x11;
    EXPECT_NE(randombytes(out, 4), 0);
    EXPECT_EQ(out[0], 0x11);  // a failed draw leaves the buffer alone
    EXPECT_EQ(kv::test::rng_calls(), 2);
    kv::test::rng_reset();
}
