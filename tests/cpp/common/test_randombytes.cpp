// The real randombytes: any length in one call, fresh bytes every time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/randombytes.h"

TEST(Randombytes, FillsEveryLengthWithFreshBytes) {
    for (size_t len : {size_t{0}, size_t{1}, size_t{32}, size_t{48}, size_t{257}, size_t{1} << 20}) {
        std::vector<uint8_t> a(len + 2, 0), b(len + 2, 0);
        ASSERT_EQ(randombytes(a.data() + 1, len), 0);
        ASSERT_EQ(randombytes(b.data() + 1, len), 0);
        EXPECT_EQ(a[0], 0);  // nothing written outside the request
        EXPECT_EQ(a[len + 1], 0);
        if (len >= 32) {
            EXPECT_NE(std::memcmp(a.data() + 1, b.data() + 1, len), 0);
            // Every byte value shows up in a long draw; the tail is filled too.
            if (len >= 4096) {
                bool seen[256] = {};
                for (size_t i = 1; i <= len; i++) seen[a[i]] = true;
                for (bool s : seen) EXPECT_TRUE(s);
                size_t zeros = 0;
                for (size_t i = len - 63; i <= len; i++) zeros += a[i] == 0;
                EXPECT_LT(zeros, 8u);
            }
        }
    }
}
