// The real randombytes over a getrandom that stops making progress: this
// executable defines getrandom itself (it takes precedence over the C
// library's), scripted per test.
#include <gtest/gtest.h>

#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "common/randombytes.h"

namespace {

// Calls are numbered from 0 after script(). Call i returns 0 (no byte) when
// i < zeros or (every > 0 and i % every != every - 1); a single byte 0x5a
// when i < ones_until; otherwise what the kernel gives.
struct Script {
    long zeros = 0, every = 0, ones_until = 0;
};
Script g_script;
long g_calls = 0;

void script(Script s) {
    g_script = s;
    g_calls = 0;
}

}  // namespace

extern "C" ssize_t getrandom(void *buf, size_t len, unsigned flags) {
    const long i = g_calls++;
    if (i < g_script.zeros) return 0;
    if (g_script.every > 0 && i % g_script.every != g_script.every - 1) return 0;
    if (g_script.every > 0 || i < g_script.ones_until) {
        static_cast<uint8_t *>(buf)[0] = 0x5a;
        return 1;
    }
    return syscall(SYS_getrandom, buf, len, flags);
}

namespace {

// A generator that keeps returning 0 fails after a few calls instead of
// spinning (before, randombytes kept calling; here it would have been served
// at call 1000 and reported success).
TEST(RandombytesStall, NoProgressIsAFailure) {
    uint8_t buf[32];
    script({.zeros = 1000});
    EXPECT_NE(randombytes(buf, sizeof buf), 0);
    EXPECT_LE(g_calls, 8);
}

// A single call without progress, and short reads, are served.
TEST(RandombytesStall, OccasionalNoProgressAndShortReadsAreServed) {
    std::vector<uint8_t> buf(64, 0);
    script({.zeros = 1});
    EXPECT_EQ(randombytes(buf.data(), buf.size()), 0);
    EXPECT_EQ(g_calls, 2);
    script({.ones_until = 40});  // 40 one-byte reads, then the rest at once
    EXPECT_EQ(randombytes(buf.data(), buf.size()), 0);
    EXPECT_EQ(g_calls, 41);
    EXPECT_EQ(buf[39], 0x5a);
}

// Progress resets the count: three calls without a byte before each byte do
// not add up to a failure over a long request.
TEST(RandombytesStall, ProgressResetsTheCount) {
    std::vector<uint8_t> buf(16, 0);
    script({.every = 4});
    EXPECT_EQ(randombytes(buf.data(), buf.size()), 0);
    EXPECT_EQ(g_calls, 64);
    EXPECT_EQ(buf, std::vector<uint8_t>(16, 0x5a));
}

}  // namespace
