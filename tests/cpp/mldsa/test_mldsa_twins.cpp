// ML-DSA's AVX2 twins against their portable twins (bit-identical outputs):
// NTT, inverse NTT, pointwise and row products, the samplers' parsers, the
// key fields' bit packing, the product with the challenge and the signing
// and verification passes, on zero inputs, single impulses at every
// position, the extremes of the input bounds and random in-bound inputs
// (every input value where the domain is small enough); and, on whichever
// path is active, the transforms through their dispatchers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "components/mldsa/challenge.h"
#include "components/mldsa/native/x86_64/kernels.h"
#include "components/mldsa/ntt.h"
#include "components/mldsa/params.h"
#include "tests/cpp/common/twins.h"

namespace kv::mldsa {
namespace {

using Vec = std::vector<int32_t>;

// The inputs of one twin with coefficients bounded by |x| <= bound
// (impulses in the first N positions).
std::vector<Vec> cases(int32_t bound, size_t len) { return twins::cases<int32_t>(len, -bound, bound, 204, 100, 256); }

KV_TWIN_TEST(MldsaTwins, Ntt) {
    for (const Vec &x : cases(Q - 1, 256)) {
        Vec a = x, b = x;
        ntt_portable(a.data());
        ntt_avx2(b.data());
        ASSERT_EQ(a, b);
    }
}

KV_TWIN_TEST(MldsaTwins, InverseNtt) {
    for (const Vec &x : cases(Q - 1, 256)) {
        Vec a = x, b = x;
        invntt_portable(a.data());
        invntt_avx2(b.data());
        ASSERT_EQ(a, b);
    }
}

KV_TWIN_TEST(MldsaTwins, PointwiseProduct) {
    // |a_i b_i| < 2^31 q: a up to 9q (an NTT output) against b up to q - 1.
    const auto as = cases(9 * Q - 1, 256), bs = cases(Q - 1, 256);
    for (size_t k = 0; k < as.size(); k++) {
        const Vec &a = as[k], &b = bs[bs.size() - 1 - k];
        Vec p(256), v(256);
        pointwise_portable(p.data(), a.data(), b.data());
        pointwise_avx2(v.data(), a.data(), b.data());
        ASSERT_EQ(p, v) << k;
    }
}

KV_TWIN_TEST(MldsaTwins, RowProduct) {
    // Seven terms of |a b| < 7 (q - 1)^2 < 2^31 q.
    for (int n : {1, 4, 5, 7}) {
        const auto as = cases(Q - 1, 256 * static_cast<size_t>(n));
        for (size_t k = 0; k < as.size(); k++) {
            const Vec &a = as[k], &b = as[(k * 7 + 3) % as.size()];
            Vec p(256), v(256);
            row_product_portable(p.data(), a.data(), b.data(), n);
            row_product_avx2(v.data(), a.data(), b.data(), n);
            ASSERT_EQ(p, v) << n << " " << k;
        }
    }
}

KV_TWIN_TEST(MldsaTwins, RowProductPlus) {
    // Seven terms of |a v| < 9 q^2 (entries of A against NTT outputs) and
    // one more of |c t| < 81 q^2: below 2^31 q.
    for (int n : {4, 5, 7}) {
        const auto as = cases(Q - 1, 256 * static_cast<size_t>(n)), vs = cases(9 * Q - 1, 256 * static_cast<size_t>(n));
        const auto cs = cases(9 * Q - 1, 256);
        for (size_t k = 0; k < as.size(); k++) {
            const Vec &c = cs[k], &t = cs[cs.size() - 1 - k];
            Vec p(256), v(256);
            row_product_plus_portable(p.data(), as[k].data(), vs[(k * 7 + 3) % vs.size()].data(), n, c.data(),
                                      t.data());
            row_product_plus_avx2(v.data(), as[k].data(), vs[(k * 7 + 3) % vs.size()].data(), n, c.data(),
                                  t.data());
            ASSERT_EQ(p, v) << n << " " << k;
        }
    }
}

// Byte strings for the parsers: zeros, all ones, a single 0xFF or a single
// bit at every position, and random strings.
std::vector<std::vector<uint8_t>> byte_cases(size_t len) {
    std::vector<std::vector<uint8_t>> out;
    out.emplace_back(len, 0);
    out.emplace_back(len, 0xFF);
    for (size_t i = 0; i < len; i++)
        for (uint8_t v : {uint8_t{0xFF}, uint8_t(1u << (i % 8))}) {
            std::vector<uint8_t> x(len, 0);
            x[i] = v;
            out.push_back(x);
        }
    std::mt19937 rng(204);
    for (int n = 0; n < 200; n++) {
        std::vector<uint8_t> x(len);
        for (auto &b : x) b = static_cast<uint8_t>(rng());
        out.push_back(x);
    }
    return out;
}

// Runs a rejection parser on both paths from several starting counts and
// compares the counts and the coefficients written below them.
template <class Avx2, class Portable>
void check_parser(const std::vector<std::vector<uint8_t>> &inputs, Avx2 avx2, Portable portable) {
    for (const auto &buf : inputs)
        for (int start : {0, 1, 100, 240, 249, 255, 256}) {
            Vec a(256, -7), b(256, -7);
            const int ca = avx2(a.data(), start, buf.data(), buf.size());
            const int cb = portable(b.data(), start, buf.data(), buf.size());
            ASSERT_EQ(ca, cb) << start;
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + ca, b.begin())) << start;
        }
}

KV_TWIN_TEST(MldsaTwins, RejUniform) {
    // Candidates at the bound: q - 1 (accepted), q, q + 1 and 2^23 - 1
    // (rejected), with and without the ignored top bit.
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t len : {size_t{168}, size_t{840}, size_t{3}, size_t{27}, size_t{0}}) {
        auto c = byte_cases(len);
        inputs.insert(inputs.end(), c.begin(), c.end());
    }
    for (uint32_t base : {uint32_t(Q) - 1, uint32_t(Q), uint32_t(Q) + 1, 0x7FFFFFu, 0xFFFFFFu, uint32_t(Q) - 1 + 0x800000u}) {
        std::vector<uint8_t> x(840);
        for (size_t i = 0; i < 840; i += 3) {
            const uint32_t v = i % 9 == 0 ? base : (i % 9 == 3 ? 5 : base ^ 1);
            x[i] = uint8_t(v), x[i + 1] = uint8_t(v >> 8), x[i + 2] = uint8_t(v >> 16);
        }
        inputs.push_back(x);
    }
    check_parser(inputs, rej_uniform_avx2, rej_uniform_portable);
}

KV_TWIN_TEST(MldsaTwins, RejEta) {
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t len : {size_t{136}, size_t{272}, size_t{1}, size_t{13}, size_t{0}}) {
        auto c = byte_cases(len);
        inputs.insert(inputs.end(), c.begin(), c.end());
    }
    // Every half-byte value in every position of a byte.
    std::vector<uint8_t> all(256 * 2);
    for (size_t i = 0; i < all.size(); i++) all[i] = static_cast<uint8_t>(i);
    inputs.push_back(all);
    check_parser(inputs, rej_eta_avx2<2>, rej_eta_portable<2>);
    check_parser(inputs, rej_eta_avx2<4>, rej_eta_portable<4>);
}

template <int GAMMA1_BITS>
void check_unpack_z() {
    for (const auto &buf : byte_cases(32 * (GAMMA1_BITS + 1))) {
        Vec a(256), b(256);
        unpack_z_avx2<GAMMA1_BITS>(a.data(), buf.data());
        unpack_z_portable<GAMMA1_BITS>(b.data(), buf.data());
        ASSERT_EQ(a, b);
    }
}

KV_TWIN_TEST(MldsaTwins, UnpackZ) {
    check_unpack_z<17>();
    check_unpack_z<19>();
}

KV_TWIN_TEST(MldsaTwins, UnpackT1) {
    for (const auto &buf : byte_cases(320)) {
        Vec a(256), b(256);
        unpack_t1_avx2(a.data(), buf.data());
        unpack_t1_portable(b.data(), buf.data());
        ASSERT_EQ(a, b);
    }
}

// Bit packing of the key fields: values at both ends of their range, single
// impulses and random ones; unpacking of every byte pattern of byte_cases.
template <int BITS, int32_t B, int SIGN>
void check_pack() {
    constexpr int32_t LO = SIGN == 1 ? -B : B - (1 << BITS) + 1, HI = LO + (1 << BITS) - 1;
    std::vector<Vec> ws;
    ws.emplace_back(256, LO);
    ws.emplace_back(256, HI);
    for (int i = 0; i < 256; i++) {
        Vec w(256, LO);
        w[static_cast<size_t>(i)] = HI;
        ws.push_back(w);
    }
    std::mt19937 rng(204);
    std::uniform_int_distribution<int32_t> d(LO, HI);
    for (int n = 0; n < 100; n++) {
        Vec w(256);
        for (auto &c : w) c = d(rng);
        ws.push_back(w);
    }
    for (const Vec &w : ws) {
        std::vector<uint8_t> a(32 * BITS + 1, 0x3C), b(32 * BITS + 1, 0x3C);
        pack_avx2<BITS, B, SIGN>(a.data(), w.data());
        pack_portable<BITS, B, SIGN>(b.data(), w.data());
        ASSERT_EQ(a, b) << BITS;
    }
    for (const auto &buf : byte_cases(32 * BITS)) {
        Vec a(256), b(256);
        unpack_avx2<BITS, B, SIGN>(a.data(), buf.data());
        unpack_portable<BITS, B, SIGN>(b.data(), buf.data());
        ASSERT_EQ(a, b) << BITS;
    }
}

KV_TWIN_TEST(MldsaTwins, PackKeyFields) {
    check_pack<3, 2, -1>();
    check_pack<4, 4, -1>();
    check_pack<13, 4096, -1>();
    check_pack<10, 0, 1>();
}

// Power2Round of t + s2: every t in (-q, q) with every s2 in [-4, 4] (the
// sums reach both ends of freeze's input and wrap at 0 and q), then the
// zeros, impulses, extremes and random inputs of cases().
KV_TWIN_TEST(MldsaTwins, Power2RoundEveryInput) {
    auto check = [](const Vec &t, const Vec &s2, int32_t tag) {
        Vec a1(256, -1), a0(256, -1), b1(256, -2), b0(256, -2);
        poly_power2round_avx2(a1.data(), a0.data(), t.data(), s2.data());
        poly_power2round_portable(b1.data(), b0.data(), t.data(), s2.data());
        ASSERT_EQ(a1, b1) << tag;
        ASSERT_EQ(a0, b0) << tag;
    };
    Vec t(256), s2(256);
    for (int32_t first = -(Q - 1); first < Q; first += 256) {
        for (int i = 0; i < 256; i++) t[i] = std::min(first + i, Q - 1);
        for (int shift = 0; shift < 9; shift++) {
            for (int i = 0; i < 256; i++) s2[i] = (i + shift) % 9 - 4;
            check(t, s2, first);
        }
    }
    const auto ts = cases(Q - 1, 256), ss = cases(4, 256);
    for (size_t k = 0; k < ts.size(); k++) check(ts[k], ss[ss.size() - 1 - k], static_cast<int32_t>(k));
}

// Every w in (-q, q), 256 at a time.
template <int32_t G2>
void check_highbits() {
    constexpr size_t BYTES = (Q - 1) / (2 * G2) == 44 ? 192 : 128;
    for (int32_t first = -(Q - 1); first < Q; first += 256) {
        Vec a(256), b(256);
        for (int i = 0; i < 256; i++) a[i] = b[i] = std::min(first + i, Q - 1);
        uint8_t pa[BYTES], pb[BYTES];
        poly_highbits_avx2<G2>(pa, a.data());
        poly_highbits_portable<G2>(pb, b.data());
        ASSERT_EQ(a, b) << first;
        ASSERT_EQ(0, std::memcmp(pa, pb, BYTES)) << first;
    }
}

KV_TWIN_TEST(MldsaTwins, HighBitsEveryInput) {
    check_highbits<(Q - 1) / 88>();
    check_highbits<(Q - 1) / 32>();
}

// Every w in (-q, q) with hints 0 and 1 in turn.
template <int32_t G2>
void check_use_hint() {
    constexpr size_t BYTES = (Q - 1) / (2 * G2) == 44 ? 192 : 128;
    Vec h(256);
    for (int32_t first = -(Q - 1); first < Q; first += 256) {
        Vec w(256);
        for (int i = 0; i < 256; i++) w[i] = std::min(first + i, Q - 1);
        for (int phase = 0; phase < 2; phase++) {
            for (int i = 0; i < 256; i++) h[i] = (i + phase) % 2;
            uint8_t pa[BYTES], pb[BYTES];
            poly_use_hint_avx2<G2>(pa, w.data(), h.data());
            poly_use_hint_portable<G2>(pb, w.data(), h.data());
            ASSERT_EQ(0, std::memcmp(pa, pb, BYTES)) << first;
        }
    }
}

KV_TWIN_TEST(MldsaTwins, UseHintEveryInput) {
    check_use_hint<(Q - 1) / 88>();
    check_use_hint<(Q - 1) / 32>();
}

// The signing passes: w from [0, q) (zeros, impulses, extremes, random) with
// a second operand from (-q, q).
template <int32_t G2>
void check_sign_passes() {
    const auto ws = cases((Q - 1) / 2, 256), vs = cases(Q - 1, 256);
    for (size_t k = 0; k < ws.size(); k++) {
        Vec w = ws[k];
        for (auto &x : w) x += (Q - 1) / 2;  // [0, q)
        const Vec &v = vs[vs.size() - 1 - k];
        for (int32_t bound : {G2 - 78, G2 - 196, G2, 1, Q}) {
            Vec a = w, b = w;
            ASSERT_EQ(poly_lowbits_avx2<G2>(a.data(), v.data(), bound),
                      poly_lowbits_portable<G2>(b.data(), v.data(), bound)) << k;
            ASSERT_EQ(a, b) << k;
        }
        Vec a = w, b = w;
        uint32_t na = 3, nb = 3;
        ASSERT_EQ(poly_make_hint_avx2<G2>(a.data(), v.data(), &na),
                  poly_make_hint_portable<G2>(b.data(), v.data(), &nb)) << k;
        ASSERT_EQ(a, b) << k;
        ASSERT_EQ(na, nb) << k;
    }
}

KV_TWIN_TEST(MldsaTwins, SigningPasses) {
    check_sign_passes<(Q - 1) / 88>();
    check_sign_passes<(Q - 1) / 32>();
    // z = y + centre(cs1): y within +-gamma1, cs1 within (-q, q).
    const auto ys = cases(1 << 19, 256), cs = cases(Q - 1, 256);
    for (size_t k = 0; k < ys.size(); k++)
        for (int32_t bound : {(1 << 17) - 78, (1 << 19) - 196, (1 << 19) - 120, 1, Q}) {
            Vec a(256), b(256);
            ASSERT_EQ(poly_add_centred_avx2(a.data(), ys[k].data(), cs[k].data(), bound),
                      poly_add_centred_portable(b.data(), ys[k].data(), cs[k].data(), bound)) << k;
            ASSERT_EQ(a, b) << k;
            ASSERT_EQ(poly_exceeds_avx2(ys[k].data(), bound), poly_exceeds_portable(ys[k].data(), bound)) << k;
        }
}

// The product with the challenge: tau = 39, 49 and 60 terms at random
// positions (and at 0 and 255), against s of zeros, single impulses, both
// ends of the range a malformed key can give ([-11, 4]) and random values;
// each twin against the schoolbook negacyclic product.
using ChallengeProduct = void (*)(int32_t *, const uint8_t *, const int8_t *, int, const ShiftTable &);

void check_challenge_product(ChallengeProduct f) {
    std::mt19937 rng(204);
    std::vector<Vec> ss;
    ss.emplace_back(256, 0);
    for (int i = 0; i < 256; i += 17) {
        Vec x(256, 0);
        x[static_cast<size_t>(i)] = -11;
        ss.push_back(x);
    }
    ss.emplace_back(256, 4);
    ss.emplace_back(256, -11);
    for (int n = 0; n < 20; n++) {
        Vec x(256);
        for (auto &c : x) c = static_cast<int32_t>(rng() % 16) - 11;
        ss.push_back(x);
    }
    for (int tau : {39, 49, 60}) {
        for (int trial = 0; trial < 10; trial++) {
            std::vector<uint8_t> pos(256);
            for (int i = 0; i < 256; i++) pos[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
            std::shuffle(pos.begin() + 1, pos.end() - 1, rng);  // 0 first, 255 last
            std::swap(pos[static_cast<size_t>(tau) - 1], pos[255]);
            std::vector<int8_t> sign(static_cast<size_t>(tau));
            for (auto &g : sign) g = rng() % 2 ? 1 : -1;
            for (const Vec &x : ss) {
                ShiftTable t;
                make_shift_table(t, x.data());
                Vec want(256, 0);
                for (int k = 0; k < tau; k++)
                    for (int i = 0; i < 256; i++) {
                        const int j = i + pos[static_cast<size_t>(k)];
                        const int32_t term = sign[static_cast<size_t>(k)] * x[static_cast<size_t>(i)];
                        want[static_cast<size_t>(j % 256)] += j < 256 ? term : -term;
                    }
                Vec p(256);
                f(p.data(), pos.data(), sign.data(), tau, t);
                ASSERT_EQ(p, want) << tau;
            }
        }
    }
}

KV_TWIN_TEST(MldsaTwins, ChallengeProduct) { check_challenge_product(challenge_product_avx2); }

TEST(MldsaDispatch, ChallengeProduct) {
    check_challenge_product(challenge_product_portable);
    check_challenge_product(challenge_product);
}

// Whatever path is active: the inverse undoes the forward transform up to the
// Montgomery factor (one pointwise product by 1 removes it).
TEST(MldsaDispatch, InverseUndoesForward) {
    for (const Vec &x : cases(Q - 1, 256)) {
        Vec a = x;
        ntt(a.data());
        for (auto &c : a) c %= Q;
        invntt(a.data());
        Vec one(256, 1);
        pointwise(a.data(), a.data(), one.data());
        for (size_t i = 0; i < 256; i++) ASSERT_EQ(((a[i] - x[i]) % Q + Q) % Q, 0) << i;
    }
}

}  // namespace
}  // namespace kv::mldsa
