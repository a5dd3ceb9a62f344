// GF(2^255 - 19) on four 64-bit limbs (native/x86_64/fe64.h) against the
// big-number model: every operation on the values that stress its carries
// and borrows (0, 1, p - 1, p, p + 1, 2p, 2^255 - 1, 2^256 - 38 .. 2^256 - 1,
// all-ones limbs, single set bits) and on random values, any input below
// 2^256 being allowed; the conversions to and from the portable
// representation; the exponent chains. The products are the inline assembly
// (mulx, adcx, adox) where the compiler has it, the C form in
// test_ed25519_fe64_c (built with KV_NO_GNU_ASM); they run only on
// processors with BMI2 and ADX and are skipped visibly elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "components/ed25519/fe_pow.h"
#include "components/ed25519/native/x86_64/kernels.h"
#include "tests/cpp/ed25519/bigmodel.h"

#if KV_HAVE_AVX2_KERNELS
using namespace kv::ed25519;
using namespace kv::test;

namespace {

// Takes the limbs as a plain integer without reducing, so the result can be anything up to 2^256 -
// 1.
Big value_of(const fe64 &f) {
    Big r;
    for (int i = 0; i < 4; i++) r.w[i] = f.v[i];
    return r;
}

// Horner's rule in radix 2^51 from the top limb down. Limbs wider than 51 bits are fine, since
// big_add carries the excess upwards.
Big value_of51(const fe &f) {
    Big r;
    for (int i = 4; i >= 0; i--) r = big_add(big_mul(r, big_pow2(51)), big_small(f.v[i]));
    return r;
}

// One field element has several fe64 forms (0, p and 2p are all zero), so results are compared
// through this reduced value and not limb by limb.
Big canon(const fe64 &f) { return big_mod(value_of(f), big_p()); }

Big mulmod(const Big &a, const Big &b) {
    // Reducing the operands first keeps the product below 2^510, within the 512 bits big_mul
    // retains.
    return big_mod(big_mul(big_mod(a, big_p()), big_mod(b, big_p())), big_p());
}

// Words 4 to 7 are dropped, so b must be below 2^256. The largest value passed below, 2p + 37 =
// 2^256 - 1, just fits.
fe64 from_big(const Big &b) { return fe64{{b.w[0], b.w[1], b.w[2], b.w[3]}}; }

// Gives 14 fixed values, 16 single bits and 40 random values. The seed is fixed, so a failure
// repeats on the next run. The order matters to InvertAndSqrtExponent, which takes every third
// entry and so meets both 0 and p.
std::vector<fe64> edge_and_random_inputs() {
    const Big p = big_p();
    const uint64_t ones = ~uint64_t{0};
    std::vector<fe64> v = {
        fe64{{0, 0, 0, 0}},
        fe64{{1, 0, 0, 0}},
        from_big(big_sub(p, big_small(1))),
        from_big(p),
        from_big(big_add(p, big_small(1))),
        from_big(big_add(p, p)),
        from_big(big_add(big_add(p, p), big_small(37))),  // 2^256 - 1
        fe64{{ones - 37, ones, ones, ones}},                // 2^256 - 38
        fe64{{ones - 19, ones, ones, ones}},
        fe64{{ones, ones, ones, 0x7fffffffffffffffULL}},    // 2^255 - 1
        fe64{{0, 0, 0, uint64_t{1} << 63}},                  // 2^255
        fe64{{ones, 0, ones, 0}},
        fe64{{0, ones, 0, ones}},
        fe64{{38, 0, 0, 0}},
    };
    // Steps of 17 shift the bit's place within each limb (bit 68 is bit 4 of limb 1) and end
    // exactly on bit 255.
    for (int bit = 0; bit < 256; bit += 17) {
        fe64 f{{0, 0, 0, 0}};
        f.v[bit / 64] = uint64_t{1} << (bit % 64);
        v.push_back(f);
    }
    std::mt19937_64 rng(64);
    for (int i = 0; i < 40; i++) v.push_back(fe64{{rng(), rng(), rng(), rng()}});
    return v;
}

class Fe64 : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no kernel executes on a processor
        // without its instructions.
        if (!use_bmi2_adx()) GTEST_SKIP() << "no BMI2/ADX kernels on this processor or path";
    }
};

TEST_F(Fe64, MulSquareAddSubNegMatchModel) {
    const Big p = big_p();
    const auto in = edge_and_random_inputs();
    for (const fe64 &f : in) {
        fe64 s, s2, n;
        fe_sq(s, f);
        ASSERT_EQ(canon(s), mulmod(value_of(f), value_of(f))) << big_hex(value_of(f));
        fe_sq2(s2, f);
        // Uses the square just checked against the model as the reference for the doubled one.
        ASSERT_EQ(canon(s2), big_mod(big_add(canon(s), canon(s)), p));
        fe_neg(n, f);
        // Negation and subtraction are checked by adding back, because big_sub would wrap modulo
        // 2^512 on a negative difference, which is not a wrap modulo p.
        ASSERT_EQ(big_mod(big_add(canon(n), canon(f)), p), Big{}) << big_hex(value_of(f));
        for (const fe64 &g : in) {
            fe64 m, a, d;
            fe_mul(m, f, g);
            ASSERT_EQ(canon(m), mulmod(value_of(f), value_of(g))) << big_hex(value_of(f)) << " * " << big_hex(value_of(g));
            fe_add(a, f, g);
            ASSERT_EQ(canon(a), big_mod(big_add(value_of(f), value_of(g)), p));
            fe_sub(d, f, g);
            ASSERT_EQ(big_mod(big_add(canon(d), canon(g)), p), canon(f)) << big_hex(value_of(f)) << " - " << big_hex(value_of(g));
            // In-place forms (outputs aliasing inputs), as the group law uses them.
            fe64 x = f;
            fe_mul(x, x, g);
            // Compares limbs, not residues: the aliased call must give the very same
            // representation as the separate one. The product aliases its first operand, the
            // difference its second.
            ASSERT_EQ(0, std::memcmp(&x, &m, sizeof x));
            x = g;
            fe_sub(x, f, x);
            ASSERT_EQ(0, std::memcmp(&x, &d, sizeof x));
        }
    }
}

TEST_F(Fe64, EncodingAndPredicatesAreCanonical) {
    for (const fe64 &f : edge_and_random_inputs()) {
        uint8_t s[32];
        fe_tobytes(s, f);
        // The bytes must equal the reduced value itself, so p has to encode as 0. The sign and
        // zero tests follow the same reduced value: p is odd as an integer but must count as zero
        // and not negative.
        ASSERT_EQ(big_from_le(s, 32), canon(f)) << big_hex(value_of(f));
        ASSERT_EQ(fe_isnegative(f), static_cast<int>(canon(f).w[0] & 1));
        ASSERT_EQ(fe_iszero(f), canon(f) == Big{} ? 1 : 0) << big_hex(value_of(f));
        fe64 back;
        fe_frombytes(back, s);
        // No canon on the left: the bytes are already below p, so decoding must return exactly
        // that integer.
        ASSERT_EQ(value_of(back), canon(f));
    }
    // Decoding ignores bit 255 and does not reduce (as fe_frombytes does).
    uint8_t s[32];
    // All ones is 2^256 - 1. Without bit 255 it is 2^255 - 1 = p + 18, which must come back
    // unreduced.
    std::memset(s, 0xff, sizeof s);
    fe64 f;
    fe_frombytes(f, s);
    ASSERT_EQ(value_of(f), big_sub(big_pow2(255), big_small(1)));
}

TEST_F(Fe64, ConversionsKeepTheValue) {
    // The widest limb tried is 2^63 - 1, far above 51 bits, so the conversion has to carry between
    // limbs and fold what exceeds 256 bits. The random limbs, shifted right by one, have the same
    // bound.
    const uint64_t top = (uint64_t{1} << 63) - 1;
    std::vector<fe> wide = {fe{{0, 0, 0, 0, 0}}, fe{{top, top, top, top, top}}, fe{{top, 0, top, 0, top}}};
    std::mt19937_64 rng(51);
    for (int i = 0; i < 50; i++) wide.push_back(fe{{rng() >> 1, rng() >> 1, rng() >> 1, rng() >> 1, rng() >> 1}});
    for (const fe &f : wide) {
        fe64 g;
        fe64_from_fe(g, f);
        ASSERT_EQ(canon(g), big_mod(value_of51(f), big_p()));
    }
    for (const fe64 &f : edge_and_random_inputs()) {
        fe g;
        fe_from_fe64(g, f);
        // Stricter than the other direction: the integer must be fully reduced and each limb below
        // 2^51.
        ASSERT_EQ(value_of51(g), canon(f));
        for (uint64_t limb : g.v) ASSERT_LT(limb, uint64_t{1} << 51);
    }
}

TEST_F(Fe64, InvertAndSqrtExponent) {
    Big e = big_sub(big_p(), big_small(5));  // (p - 5) / 8
    for (int k = 0; k < 3; k++) {
        // Going upwards, word i takes the low bit of word i + 1 before that word is shifted. Three
        // rounds divide exactly, as p - 5 = 2^255 - 24, giving 2^252 - 3.
        for (int i = 0; i < 7; i++) e.w[i] = (e.w[i] >> 1) | (e.w[i + 1] << 63);
        e.w[7] >>= 1;
    }
    // Square and multiply from the top bit down; leading zero bits only square 1. The exponent
    // must be below 2^256.
    auto model_pow = [&](const Big &b, const Big &exp) {
        Big r = big_small(1);
        for (int bit = 255; bit >= 0; bit--) {
            r = mulmod(r, r);
            if ((exp.w[bit / 64] >> (bit % 64)) & 1) r = mulmod(r, b);
        }
        return r;
    };
    const auto in = edge_and_random_inputs();
    for (size_t i = 0; i < in.size(); i += 3) {
        fe64 inv, prod, pw;
        fe_invert_chain(inv, in[i]);
        fe_mul(prod, inv, in[i]);
        // Zero has no inverse; the chain must return something whose product with it is still 0.
        ASSERT_EQ(canon(prod), canon(in[i]) == Big{} ? Big{} : big_small(1)) << big_hex(value_of(in[i]));
        fe_pow22523_chain(pw, in[i]);
        ASSERT_EQ(canon(pw), model_pow(canon(in[i]), e));
    }
}

TEST_F(Fe64, CurveConstantsMatchThePortableOnes) {
    const Big p = big_p();
    // Shows only that both representations hold the same values; the CurveConstants test in
    // test_field.cpp checks the portable ones against their defining equations.
    EXPECT_EQ(canon(Curve<fe64>::d), big_mod(value_of51(kD), p));
    EXPECT_EQ(canon(Curve<fe64>::d2), big_mod(value_of51(kD2), p));
    EXPECT_EQ(canon(Curve<fe64>::sqrtm1), big_mod(value_of51(kSqrtM1), p));
}

}  // namespace
#endif
