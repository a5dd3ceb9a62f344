// The x86-64 group operations (native/x86_64/kernels.h) against their
// portable twins: the same points, coordinate by coordinate mod p, on zero
// scalars, single set bits, the largest allowed scalars and random ones; the
// decoding on edge encodings (y = 0, 1, p - 1, p, p + 1, 2^255 - 1, either
// sign bit) and random ones, valid or not; the encoding of every point
// produced; the AVX2 table lookup against the scalar one for every row and
// digit. Skipped visibly where the processor lacks BMI2/ADX or the portable
// path is forced.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "components/ed25519/ge_scalarmult_base.h"
#include "components/ed25519/native/x86_64/kernels.h"
#include "tests/cpp/ed25519/bigmodel.h"

#if KV_HAVE_AVX2_KERNELS
using namespace kv::ed25519;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes canon(const fe &f) {
    Bytes s(32);
    fe_tobytes(s.data(), f);
    return s;
}

void expect_same(const ge_p3 &a, const ge_p3 &b, const std::string &what) {
    EXPECT_EQ(canon(a.X), canon(b.X)) << what;
    EXPECT_EQ(canon(a.Y), canon(b.Y)) << what;
    EXPECT_EQ(canon(a.Z), canon(b.Z)) << what;
    EXPECT_EQ(canon(a.T), canon(b.T)) << what;
}

void expect_same(const ge_p2 &a, const ge_p2 &b, const std::string &what) {
    EXPECT_EQ(canon(a.X), canon(b.X)) << what;
    EXPECT_EQ(canon(a.Y), canon(b.Y)) << what;
    EXPECT_EQ(canon(a.Z), canon(b.Z)) << what;
}

std::string hex(const uint8_t *s, size_t n) { return kv::test::big_hex(kv::test::big_from_le(s, n)); }

// 32-byte scalars: zero, one, each single bit below `bits`, the largest value
// below 2^bits, the group order minus one, random values below 2^bits.
std::vector<Bytes> scalars(int bits, uint64_t seed) {
    std::vector<Bytes> v;
    v.push_back(Bytes(32, 0));
    Bytes one(32, 0);
    one[0] = 1;
    v.push_back(one);
    for (int bit = 0; bit < bits; bit++) {
        Bytes s(32, 0);
        s[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
        v.push_back(s);
    }
    Bytes top(32, 0xff);
    if (bits < 256) top[31] = static_cast<uint8_t>((1u << (bits - 248)) - 1);
    v.push_back(top);
    Bytes lm1(32);
    kv::test::big_to_le(lm1.data(), 32, kv::test::big_sub(kv::test::big_l(), kv::test::big_small(1)));
    v.push_back(lm1);
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 40; i++) {
        Bytes s(32);
        for (auto &b : s) b = static_cast<uint8_t>(rng());
        if (bits < 256) s[31] &= top[31];
        v.push_back(s);
    }
    return v;
}

class GeTwins : public ::testing::Test {
protected:
    void SetUp() override {
        if (!use_bmi2_adx()) GTEST_SKIP() << "no BMI2/ADX kernels on this processor or path";
    }
};

TEST_F(GeTwins, ScalarmultBase) {
    for (const Bytes &a : scalars(255, 1)) {
        ge_p3 want, got;
        ge_scalarmult_base_portable(&want, a.data());
        ge_scalarmult_base_bmi2(&got, a.data());
        expect_same(want, got, hex(a.data(), 32));
        ge_p2 pw, pg;
        ge_p3_to_p2(pw, want);
        ge_p3_to_p2(pg, got);
        uint8_t ew[32], eg[32];
        ge_tobytes_portable(ew, &pw);
        ge_tobytes_bmi2(eg, &pg);
        ASSERT_EQ(0, std::memcmp(ew, eg, 32)) << hex(a.data(), 32);
    }
}

// Points A: the base point, its negation, the identity, decoded random keys.
std::vector<ge_p3> points() {
    std::vector<ge_p3> v;
    Bytes one(32, 0);
    one[0] = 1;
    ge_p3 p;
    ge_scalarmult_base_portable(&p, one.data());
    v.push_back(p);
    ge_p3_0(p);
    v.push_back(p);
    std::mt19937_64 rng(3);
    while (v.size() < 12) {
        uint8_t s[32];
        for (auto &b : s) b = static_cast<uint8_t>(rng());
        if (ge_frombytes_negate_vartime_portable(&p, s) == 0) v.push_back(p);
    }
    return v;
}

TEST_F(GeTwins, DoubleScalarmult) {
    const auto pts = points();
    const auto sc = scalars(256, 2);
    std::mt19937_64 rng(4);
    for (size_t i = 0; i < sc.size(); i++) {
        const Bytes &a = sc[i], &b = sc[(i * 7 + 3) % sc.size()];
        const ge_p3 &A = pts[rng() % pts.size()];
        ge_p2 want, got;
        ge_double_scalarmult_vartime_portable(&want, a.data(), &A, b.data());
        ge_double_scalarmult_vartime_bmi2(&got, a.data(), &A, b.data());
        expect_same(want, got, hex(a.data(), 32) + " " + hex(b.data(), 32));
        uint8_t ew[32], eg[32];
        ge_tobytes_portable(ew, &want);
        ge_tobytes_bmi2(eg, &got);
        ASSERT_EQ(0, std::memcmp(ew, eg, 32));
    }
}

TEST_F(GeTwins, Decoding) {
    using namespace kv::test;
    const Big p = big_p();
    std::vector<Bytes> enc;
    for (const Big &y : {big_small(0), big_small(1), big_sub(p, big_small(1)), p, big_add(p, big_small(1)),
                         big_sub(big_pow2(255), big_small(1)), big_small(4)}) {
        for (int sign = 0; sign < 2; sign++) {
            Bytes s(32);
            big_to_le(s.data(), 32, y);
            s[31] = static_cast<uint8_t>(s[31] | (sign << 7));
            enc.push_back(s);
        }
    }
    std::mt19937_64 rng(5);
    for (int i = 0; i < 200; i++) {
        Bytes s(32);
        for (auto &b : s) b = static_cast<uint8_t>(rng());
        enc.push_back(s);
    }
    int valid = 0;
    for (const Bytes &s : enc) {
        ge_p3 want, got;
        const int rw = ge_frombytes_negate_vartime_portable(&want, s.data());
        const int rg = ge_frombytes_negate_vartime_bmi2(&got, s.data());
        ASSERT_EQ(rw, rg) << hex(s.data(), 32);
        if (rw == 0) {
            valid++;
            expect_same(want, got, hex(s.data(), 32));
        }
    }
    EXPECT_GT(valid, 50);
    EXPECT_LT(valid, static_cast<int>(enc.size()) - 50);
}

TEST_F(GeTwins, AvxTableLookup) {
    // Rows of arbitrary fe64 values (the lookup does not care what they are).
    std::mt19937_64 rng(6);
    GePrecomp<fe64> row[8];
    for (auto &e : row)
        for (fe64 *f : {&e.yplusx, &e.yminusx, &e.xy2d})
            for (auto &w : f->v) w = rng();
    for (int b = -8; b <= 8; b++) {
        GePrecomp<fe64> want, got;
        select_row(want, row, static_cast<int8_t>(b));
        select_row_avx2(got, row, static_cast<int8_t>(b));
        EXPECT_EQ(0, std::memcmp(want.yplusx.v, got.yplusx.v, 32)) << b;
        EXPECT_EQ(0, std::memcmp(want.yminusx.v, got.yminusx.v, 32)) << b;
        uint8_t nw[32], ng[32];
        fe_tobytes(nw, want.xy2d);
        fe_tobytes(ng, got.xy2d);
        EXPECT_EQ(0, std::memcmp(nw, ng, 32)) << b;
    }
}

}  // namespace
#endif
