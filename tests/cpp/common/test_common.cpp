// Shared helpers: the constant-time masks, the wipe, the stack arena, the
// 31-bit-prime arithmetic, and the test generator.
#include <gtest/gtest.h>

#include <cstring>

#include "common/ct.h"
#include "common/mod31.h"
#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "common/stack_arena.h"
#include "tests/cpp/common/fake_randombytes.h"

TEST(Ct, MasksAndSelect) {
    // The last three pairs involve values with the top bit set, where a signed comparison would
    // give the opposite order.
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
    // Flips one high bit of the last byte, so a comparison that stops early or loses the top bit
    // would miss it.
    y[4] ^= 0x80;
    EXPECT_EQ(kv::ct::memcmp_ct(x, y, 5), -1);
    // Mask 0 must leave x as it was, with 5 at the end; mask 0xff below must copy all of y.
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
    // Only 16 of the 32 bytes were handed to the wipe, so the next one shows that it stops at its
    // length.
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
    // Call 0 is done, so the very next draw is the first to fail. The script still holds the 9,
    // which that draw must not deliver either.
    kv::test::rng_fail_from(1);
    out[0] = 0x11;
    EXPECT_NE(randombytes(out, 4), 0);
    EXPECT_EQ(out[0], 0x11);  // a failed draw leaves the buffer alone
    EXPECT_EQ(kv::test::rng_calls(), 2);
    kv::test::rng_reset();
}

// One failing call in the middle: the script goes on after it where it stood.
TEST(FakeRng, OnlyOneCallFails) {
    kv::test::rng_reset();
    const uint8_t script[3] = {7, 8, 9};
    kv::test::rng_script(script, 3);
    kv::test::rng_fail_only(1);
    uint8_t out[2] = {0, 0};
    ASSERT_EQ(randombytes(out, 1), 0);
    EXPECT_NE(randombytes(out + 1, 1), 0);
    EXPECT_EQ(out[1], 0);
    ASSERT_EQ(randombytes(out + 1, 1), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(kv::test::rng_calls(), 3);
    // Two one-byte draws were served; the failed one in between counts as a call but adds no
    // bytes.
    EXPECT_EQ(kv::test::rng_bytes(), 2u);
    kv::test::rng_reset();
}

// Pieces start at 32-byte multiples from an 8-aligned start, never overlap,
// and a request past the end fails (nullptr, ok() false) without moving on.
TEST(StackArena, AlignedCheckedAndReleasable) {
    // Aligned to 32 so that the offsets below alone decide how misaligned the start is: 1 and 7
    // force the arena to move up, 0 and 8 do not.
    alignas(32) uint8_t area[32 * 8 + 1];
    for (size_t offset : {0, 1, 7, 8}) {
        kv::StackArena ar(area + offset, sizeof area - offset);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ar.base()) % 8, 0u);
        EXPECT_LE(ar.base() - (area + offset), 7);
        uint8_t *a = ar.take<uint8_t>(1);
        uint64_t *b = ar.take<uint64_t>(4);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The one-byte piece still takes a full 32-byte step.
        EXPECT_EQ(reinterpret_cast<uint8_t *>(b) - a, 32);
        const size_t m = ar.mark();
        // Two pieces are already taken, so a request for the entire size cannot fit.
        EXPECT_EQ(ar.take<uint8_t>(ar.size()), nullptr);
        EXPECT_FALSE(ar.ok());
        EXPECT_EQ(ar.mark(), m);
        // Gives back everything after a, so the next piece lands where b was. The peak remains 64,
        // the 32 + 32 bytes of the first two pieces.
        ar.release(ar.end_of(a + 1));
        EXPECT_EQ(ar.take<uint64_t>(1), b);
        EXPECT_EQ(ar.peak(), 64u);
    }
    alignas(32) uint8_t v[64];
    kv::StackArena ar(v, sizeof v);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ar.take<uint32_t>(1)) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ar.take<uint32_t>(1)) % 32, 0u);
    // 64 bytes hold two 32-byte steps, so a third piece fails although only eight bytes were asked
    // for so far.
    EXPECT_EQ(ar.take<uint32_t>(1), nullptr);
    // Rounding this size up to a multiple of 32 would wrap around to a small number, so the check
    // has to hold without that sum.
    EXPECT_EQ(ar.take<uint8_t>(SIZE_MAX), nullptr);
}

// Montgomery product, and NTT / inverse NTT against a schoolbook negacyclic
// product, for one table serving every size up to its own.
TEST(Mod31, NttProductMatchesSchoolbook) {
    const kv::mod31::Prime P = kv::mod31::make_prime(2147473409u);
    const uint32_t p = P.p;
    // The inner product gives x * R and the outer one divides by R again, which leaves the plain
    // product x * P.one.
    EXPECT_EQ(kv::mod31::mmul(kv::mod31::mmul(123456789u, P.r2, P), P.one, P),
              static_cast<uint32_t>(uint64_t{123456789} * P.one % p));
    EXPECT_EQ(kv::mod31::to_signed(kv::mod31::from_signed(-5, p), p), -5);
    EXPECT_EQ(kv::mod31::sub(0, p - 1, p), 1u);
    EXPECT_EQ(kv::mod31::add(p - 1, p - 1, p), p - 2);
    static uint32_t gm[256], igm[256];
    // A negacyclic product of length 256 needs a root of order 2 * 256.
    const uint32_t zeta = kv::pow_mod(kv::mod31::root_2048(p), 4, p);  // order 512
    kv::mod31::make_twiddles(gm, 8, zeta, P);
    // With order 512, zeta to the 511 is the inverse of zeta, as the inverse transform needs.
    kv::mod31::make_twiddles(igm, 8, kv::pow_mod(zeta, 511, p), P);
    for (unsigned logn : {1u, 4u, 8u}) {
        const size_t n = size_t{1} << logn;
        uint32_t a[256], b[256], want[256] = {};
        for (size_t i = 0; i < n; i++) {
            a[i] = static_cast<uint32_t>((i * 2654435761u) % p);
            b[i] = i == n - 1 ? p - 1 : static_cast<uint32_t>((i * 40503u + 7) % p);
        }
        for (size_t i = 0; i < n; i++)
            for (size_t j = 0; j < n; j++) {
                const uint32_t t = static_cast<uint32_t>(uint64_t{a[i]} * b[j] % p);
                // Powers wrap with x^n = -1: for n = 2, a[1] * b[1] belongs to x^2 and is
                // subtracted from want[0].
                want[(i + j) % n] = i + j < n ? kv::mod31::add(want[(i + j) % n], t, p)
                                              : kv::mod31::sub(want[(i + j) % n], t, p);
            }
        kv::mod31::ntt(a, logn, gm, P);
        kv::mod31::ntt(b, logn, gm, P);
        kv::mod31::mul_pointwise(a, b, n, P);
        kv::mod31::intt(a, logn, igm, P);
        // a = n * want / R: undo with R^2 / n in Montgomery form.
        const uint32_t k = kv::mod31::mmul(P.r2, kv::pow_mod(n, p - 2, p), P);
        // k is R / n, since n^(p - 2) is the inverse of n modulo the prime p. This step makes it
        // R^2 / n, and the product with a[i] below cancels n and both factors of R.
        const uint32_t k2 = kv::mod31::mmul(k, P.r2, P);
        for (size_t i = 0; i < n; i++) ASSERT_EQ(kv::mod31::mmul(a[i], k2, P), want[i]) << logn << " " << i;
    }
}
