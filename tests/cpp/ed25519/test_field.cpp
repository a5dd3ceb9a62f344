// GF(2^255 - 19) arithmetic against the big-number model, at the limb bounds
// the group formulas rely on, plus the encoding and the exponent chains.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "components/ed25519/fe.h"
#include "components/ed25519/ge.h"
#include "tests/cpp/ed25519/bigmodel.h"

using namespace kv::ed25519;
using namespace kv::test;

namespace {

// The integer an fe stands for (limbs of any size below 2^64).
Big value_of(const fe &f) {
    Big r;
    for (int i = 4; i >= 0; i--) {
        // r = r * 2^51 + v[i]
        r = big_mul(r, big_pow2(51));
        r = big_add(r, big_small(f.v[i]));
    }
    return r;
}

Big canon(const fe &f) { return big_mod(value_of(f), big_p()); }

// Inputs reduced first: unreduced fe values reach 2^258, products 2^516.
Big mulmod(const Big &a, const Big &b) {
    return big_mod(big_mul(big_mod(a, big_p()), big_mod(b, big_p())), big_p());
}

Big decoded(const uint8_t s[32]) {
    uint8_t t[32];
    std::memcpy(t, s, 32);
    t[31] &= 127;
    return big_from_le(t, 32);
}

// Field elements that stress the carries: zero, one, p - 1, p, p + 1,
// 2^255 - 1 (unreduced), limbs at the largest values the formulas feed into
// mul/sq (just below 2^54), and random limbs below 2^51, 2^52 and 2^54.
std::vector<fe> edge_and_random_inputs() {
    const uint64_t m51 = (uint64_t{1} << 51) - 1, top54 = (uint64_t{1} << 54) - 1;
    std::vector<fe> v = {
        fe{{0, 0, 0, 0, 0}},
        fe{{1, 0, 0, 0, 0}},
        fe{{m51 - 19, m51, m51, m51, m51}},          // p - 1
        fe{{m51 - 18, m51, m51, m51, m51}},          // p
        fe{{m51 - 17, m51, m51, m51, m51}},          // p + 1
        fe{{m51, m51, m51, m51, m51}},               // 2^255 - 1
        fe{{top54, top54, top54, top54, top54}},
        fe{{top54, 0, top54, 0, top54}},
        fe{{0, top54, 0, top54, 0}},
        fe{{top54 - 152, top54 - 152, top54 - 152, top54 - 152, top54 - 152}},
    };
    std::mt19937_64 rng(7);
    for (int bits : {51, 52, 54}) {
        for (int i = 0; i < 30; i++) {
            fe f;
            for (auto &x : f.v) x = rng() >> (64 - bits);
            v.push_back(f);
        }
    }
    return v;
}

TEST(Field, MulAndSquareMatchModel) {
    const auto in = edge_and_random_inputs();
    for (const fe &f : in) {
        fe s;
        fe_sq(s, f);
        ASSERT_EQ(canon(s), mulmod(value_of(f), value_of(f))) << big_hex(value_of(f));
        for (const fe &g : in) {
            fe h;
            fe_mul(h, f, g);
            ASSERT_EQ(canon(h), mulmod(value_of(f), value_of(g))) << big_hex(value_of(f)) << " * " << big_hex(value_of(g));
            // Outputs are carried: they can go straight back into mul.
            for (int i = 0; i < 5; i++) ASSERT_LT(h.v[i], (uint64_t{1} << 51) + (uint64_t{1} << 13));
        }
    }
}

// fe_sub's contract: subtrahend limbs at most 2^54 - 152.
bool subtrahend_in_range(const fe &g) {
    for (uint64_t x : g.v)
        if (x > (uint64_t{1} << 54) - 152) return false;
    return true;
}

TEST(Field, AddSubNegMatchModel) {
    const auto in = edge_and_random_inputs();
    const Big p = big_p();
    for (const fe &f : in) {
        for (const fe &g : in) {
            fe a, s;
            fe_add(a, f, g);
            ASSERT_EQ(canon(a), big_mod(big_add(value_of(f), value_of(g)), p));
            if (!subtrahend_in_range(g)) continue;
            fe_sub(s, f, g);
            const Big f_plus_p = big_add(value_of(f), big_mul(p, big_small(8)));
            ASSERT_EQ(canon(s), big_mod(big_sub(f_plus_p, value_of(g)), p));
        }
        if (!subtrahend_in_range(f)) continue;
        fe n;
        fe_neg(n, f);
        ASSERT_EQ(big_mod(big_add(value_of(n), value_of(f)), p), Big{});
    }
}

// Encoding is canonical: values p .. 2^255 - 1 (and limbs above 2^51) come out
// reduced; decoding ignores bit 255 and does not reduce.
TEST(Field, EncodingIsCanonical) {
    const Big p = big_p();
    for (const fe &f : edge_and_random_inputs()) {
        uint8_t s[32];
        fe_tobytes(s, f);
        ASSERT_EQ(big_from_le(s, 32), canon(f)) << big_hex(value_of(f));
        ASSERT_EQ(fe_isnegative(f), static_cast<int>(canon(f).w[0] & 1));
        ASSERT_EQ(fe_iszero(f), canon(f) == Big{} ? 1 : 0);
    }
    std::mt19937_64 rng(99);
    for (int i = 0; i < 200; i++) {
        uint8_t s[32];
        for (auto &b : s) b = static_cast<uint8_t>(rng());
        if (i < 40) {  // values within 64 of 2^255, either top bit
            std::memset(s + 1, 0xff, 30);
            s[31] = (i & 1) ? 0xff : 0x7f;
        }
        fe f;
        fe_frombytes(f, s);
        ASSERT_EQ(value_of(f), decoded(s));
        uint8_t out[32];
        fe_tobytes(out, f);
        ASSERT_EQ(big_from_le(out, 32), big_mod(decoded(s), p));
    }
}

TEST(Field, InvertAndSqrtExponent) {
    const Big p = big_p();
    // (p - 5) / 8 in the model, then square-and-multiply in the model.
    Big e = big_sub(p, big_small(5));
    for (int k = 0; k < 3; k++) {
        for (int i = 0; i < 7; i++) e.w[i] = (e.w[i] >> 1) | (e.w[i + 1] << 63);
        e.w[7] >>= 1;
    }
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
        const fe &f = in[i];
        fe inv, prod, pw;
        fe_invert(inv, f);
        fe_mul(prod, inv, f);
        ASSERT_EQ(canon(prod), canon(f) == Big{} ? Big{} : big_small(1)) << big_hex(value_of(f));
        fe_pow22523(pw, f);
        ASSERT_EQ(canon(pw), model_pow(canon(f), e));
    }
}

// The generated constants: d = -121665 / 121666, 2d, sqrt(-1)^2 = -1.
TEST(Field, CurveConstants) {
    const Big p = big_p();
    EXPECT_EQ(mulmod(canon(kD), big_small(121666)), big_sub(p, big_small(121665)));
    EXPECT_EQ(canon(kD2), big_mod(big_add(canon(kD), canon(kD)), p));
    EXPECT_EQ(mulmod(canon(kSqrtM1), canon(kSqrtM1)), big_sub(p, big_small(1)));
}

}  // namespace
