// Scalar arithmetic mod L (sc_reduce, sc_muladd) against the big-number model,
// and the group operations against each other: a A + b B computed by the
// variable-time double multiplication must equal (a x + b) B from the
// constant-time fixed-base multiplication when A = x B.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "components/ed25519/ed25519.h"
#include "components/ed25519/ge_double_scalarmult.h"
#include "tests/cpp/ed25519/bigmodel.h"
#include "tests/cpp/common/hex.h"

using namespace kv::ed25519;
using namespace kv::test;

namespace {

std::vector<uint8_t> le_bytes(const Big &v, size_t n) {
    std::vector<uint8_t> out(n);
    big_to_le(out.data(), n, v);
    return out;
}

// 512-bit inputs for sc_reduce: 0, 1, L - 1, L, L + 1, 2L, 2^252, 2^253,
// 2^256 - 1, the largest multiple of L below 2^512 and its neighbours,
// 2^512 - 1, and random values.
std::vector<Big> reduce_inputs() {
    const Big l = big_l();
    const Big all = big_sub(Big{}, big_small(1));  // 2^512 - 1
    Big top_multiple = big_sub(all, big_mod(all, l));
    std::vector<Big> v = {Big{}, big_small(1), big_sub(l, big_small(1)), l, big_add(l, big_small(1)),
                          big_add(l, l), big_pow2(252), big_pow2(253),
                          big_sub(big_pow2(256), big_small(1)),
                          top_multiple, big_sub(top_multiple, big_small(1)), big_add(top_multiple, big_small(1)),
                          all};
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 300; i++) {
        Big b;
        for (auto &w : b.w) w = rng();
        if (i % 3 == 1) b.w[7] |= 0xffffffff00000000ULL;  // near the top of the range
        v.push_back(b);
    }
    return v;
}

TEST(Scalar, ReduceMatchesModel) {
    const Big l = big_l();
    for (const Big &x : reduce_inputs()) {
        auto s = le_bytes(x, 64);
        sc_reduce(s.data());
        ASSERT_EQ(big_from_le(s.data(), 32), big_mod(x, l)) << big_hex(x);
        // Bytes 32..63 are not touched.
        ASSERT_EQ(hex(s.data() + 32, 32), hex(le_bytes(x, 64).data() + 32, 32));
    }
}

TEST(Scalar, MulAddMatchesModel) {
    const Big l = big_l();
    const Big max256 = big_sub(big_pow2(256), big_small(1));
    std::vector<Big> in = {Big{}, big_small(1), big_sub(l, big_small(1)), l, big_add(l, big_small(1)),
                           big_pow2(255), max256};
    std::mt19937_64 rng(5);
    for (int i = 0; i < 8; i++) {
        Big b;
        for (int j = 0; j < 4; j++) b.w[j] = rng();
        in.push_back(b);
    }
    for (const Big &a : in)
        for (const Big &b : in)
            for (const Big &c : in) {
                auto ab = le_bytes(a, 32), bb = le_bytes(b, 32), cb = le_bytes(c, 32);
                uint8_t s[32];
                sc_muladd(s, ab.data(), bb.data(), cb.data());
                const Big want = big_mod(big_add(big_mul(a, b), c), l);
                ASSERT_EQ(big_from_le(s, 32), want) << big_hex(a) << " " << big_hex(b) << " " << big_hex(c);
            }
    // The output may alias an input.
    auto a = le_bytes(in[10], 32), b = le_bytes(in[11], 32), c = le_bytes(in[12], 32);
    uint8_t expect[32];
    sc_muladd(expect, a.data(), b.data(), c.data());
    sc_muladd(c.data(), a.data(), b.data(), c.data());
    EXPECT_EQ(hex(c.data(), 32), hex(expect, 32));
}

// Encoding of x B for x < 2^255.
std::vector<uint8_t> base_mult(const std::vector<uint8_t> &x) {
    ge_p3 p;
    ge_scalarmult_base(&p, x.data());
    std::vector<uint8_t> out(32);
    ge_p3_tobytes(out.data(), &p);
    return out;
}

TEST(Group, DoubleScalarMultAgreesWithFixedBase) {
    const Big l = big_l();
    const Big max256 = big_sub(big_pow2(256), big_small(1));
    std::mt19937_64 rng(77);
    auto random256 = [&] {
        Big b;
        for (int j = 0; j < 4; j++) b.w[j] = rng();
        return b;
    };
    // Scalars for the double multiplication, including the NAF extremes.
    std::vector<Big> scalars = {Big{}, big_small(1), big_sub(l, big_small(1)), l, max256,
                                big_sub(big_pow2(253), big_small(1)), big_pow2(255)};
    for (int i = 0; i < 6; i++) scalars.push_back(random256());
    for (int trial = 0; trial < 4; trial++) {
        // A = x B for a random x < L; decoding its encoding gives -A.
        const Big x = big_mod(random256(), l);
        const auto a_enc = base_mult(le_bytes(x, 32));
        ge_p3 minus_a;
        ASSERT_EQ(ge_frombytes_negate_vartime(&minus_a, a_enc.data()), 0);
        for (const Big &a : scalars) {
            for (const Big &b : scalars) {
                // a (-A) + b B = (b - a x) B = (b + a (L - x)) B.
                const Big want_scalar = big_mod(big_add(big_mul(a, big_sub(l, x)), b), l);
                const auto want = base_mult(le_bytes(want_scalar, 32));
                ge_p2 r;
                const auto ab = le_bytes(a, 32), bb = le_bytes(b, 32);
                ge_double_scalarmult_vartime(&r, ab.data(), &minus_a, bb.data());
                uint8_t got[32];
                ge_tobytes(got, &r);
                ASSERT_EQ(hex(got, 32), hex(want.data(), 32)) << big_hex(a) << " " << big_hex(b);
            }
        }
    }
}

// Fixed-base multiplication is linear: (x + y) B = x B + y B, checked through
// the double multiplication with A = B (decoded from the base point's
// encoding, RFC 8032 section 5.1: y = 4/5, x even).
TEST(Group, FixedBaseDigitsCoverFullRange) {
    const Big l = big_l();
    const auto b_enc = unhex("5866666666666666666666666666666666666666666666666666666666666666");
    ge_p3 minus_b;
    ASSERT_EQ(ge_frombytes_negate_vartime(&minus_b, b_enc.data()), 0);
    std::mt19937_64 rng(31);
    // Scalars whose radix-16 digits hit 8 and -8 and the top digit's limit.
    std::vector<Big> xs = {big_small(1), big_small(8), big_small(0x88), big_sub(big_pow2(255), big_small(1)),
                           big_from_le(unhex("8888888888888888888888888888888888888888888888888888888888888878").data(), 32),
                           big_from_le(unhex("7777777777777777777777777777777777777777777777777777777777777777").data(), 32)};
    for (int i = 0; i < 10; i++) {
        Big b;
        for (int j = 0; j < 4; j++) b.w[j] = rng();
        b.w[3] &= 0x7fffffffffffffffULL;
        xs.push_back(b);
    }
    for (const Big &x : xs) {
        // x B via the fixed-base path against 0 (-B) + (x mod L) B via the
        // variable-base path.
        const auto fixed = base_mult(le_bytes(x, 32));
        const auto zero = le_bytes(Big{}, 32), xr = le_bytes(big_mod(x, l), 32);
        ge_p2 r;
        ge_double_scalarmult_vartime(&r, zero.data(), &minus_b, xr.data());
        uint8_t got[32];
        ge_tobytes(got, &r);
        ASSERT_EQ(hex(fixed.data(), 32), hex(got, 32)) << big_hex(x);
        // And x (-B) + 0 B = -(x B): same y, x sign flipped.
        ge_double_scalarmult_vartime(&r, xr.data(), &minus_b, zero.data());
        ge_tobytes(got, &r);
        got[31] ^= 0x80;
        ASSERT_EQ(hex(fixed.data(), 32), hex(got, 32)) << big_hex(x);
    }
}

// Decoding rules relied on by verification: y is not range-checked, x = 0
// is accepted with either sign bit, and y with no matching x is refused.
TEST(Group, DecodingRules) {
    ge_p3 h;
    uint8_t enc[32];
    // y = 1 (identity) with sign bit clear and set; y = p + 1 likewise.
    for (const char *enc_hex : {"0100000000000000000000000000000000000000000000000000000000000000",
                            "0100000000000000000000000000000000000000000000000000000000000080",
                            "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                            "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"}) {
        const auto s = unhex(enc_hex);
        ASSERT_EQ(ge_frombytes_negate_vartime(&h, s.data()), 0) << enc_hex;
        ge_p3_tobytes(enc, &h);
        EXPECT_EQ(hex(enc, 32), "0100000000000000000000000000000000000000000000000000000000000000") << enc_hex;
    }
    // y = 2: (y^2 - 1) / (d y^2 + 1) = 3 / (4d + 1) is not a square mod p.
    const auto two = unhex("0200000000000000000000000000000000000000000000000000000000000000");
    EXPECT_EQ(ge_frombytes_negate_vartime(&h, two.data()), -1);
    // Round trip of random points: decoding gives -A, whose encoding is A's
    // with the sign bit flipped (x != 0 for these).
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20; i++) {
        std::vector<uint8_t> x(32);
        for (auto &b : x) b = static_cast<uint8_t>(rng());
        x[31] &= 0x0f;
        const auto a = base_mult(x);
        ASSERT_EQ(ge_frombytes_negate_vartime(&h, a.data()), 0);
        ge_p3_tobytes(enc, &h);
        enc[31] ^= 0x80;
        ASSERT_EQ(hex(enc, 32), hex(a.data(), 32));
    }
}

// The width-w NAF of the double multiplication (w = 5 for A, 8 for B):
// digits odd and below 2^(w-1) in size, at most one non-zero digit in any w
// consecutive ones, and sum naf[i] 2^i = s, on zero, one, every single bit,
// all ones, alternating bits, runs that carry past bit 255, random scalars.
TEST(Naf, DigitsHaveTheirWidthAndReconstructTheScalar) {
    std::vector<std::vector<uint8_t>> in = {std::vector<uint8_t>(32, 0), std::vector<uint8_t>(32, 0xff),
                                            std::vector<uint8_t>(32, 0x55), std::vector<uint8_t>(32, 0xaa)};
    in[0][0] = 1;
    for (int bit = 0; bit < 256; bit++) {
        std::vector<uint8_t> b(32, 0);
        b[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
        in.push_back(b);
    }
    std::mt19937_64 rng(257);
    for (int i = 0; i < 200; i++) {
        std::vector<uint8_t> b(32);
        for (auto &x : b) x = static_cast<uint8_t>(rng());
        in.push_back(b);
    }
    for (int w : {5, 8}) {
        for (const auto &sc : in) {
            int8_t naf[kNafDigits];
            wnaf(naf, sc.data(), w);
            Big pos, neg;
            int last = -w;
            for (int i = 0; i < kNafDigits; i++) {
                if (naf[i] == 0) continue;
                ASSERT_EQ(naf[i] & 1, 1) << "digit " << i;
                ASSERT_LT(naf[i] < 0 ? -naf[i] : naf[i], 1 << (w - 1)) << "digit " << i;
                ASSERT_GE(i - last, w) << "digits " << last << " and " << i;
                last = i;
                const Big term = big_mul(big_small(static_cast<uint64_t>(naf[i] < 0 ? -naf[i] : naf[i])), big_pow2(i));
                if (naf[i] > 0) pos = big_add(pos, term);
                else neg = big_add(neg, term);
            }
            ASSERT_EQ(big_sub(pos, neg), big_from_le(sc.data(), 32)) << "w " << w << " " << hex(sc.data(), 32);
        }
    }
}

}  // namespace
