// ML-DSA arithmetic against naive models written from FIPS 204: NTT products
// against schoolbook multiplication in Z_q[X]/(X^256 + 1), Decompose /
// Power2Round / UseHint exhaustively over [0, q), the bit packings against a
// bit-by-bit BitsToBytes, and hint packing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "components/keccak/keccak.h"
#include "components/mldsa/encoding.h"
#include "components/mldsa/field.h"
#include "components/mldsa/layout.h"
#include "components/mldsa/ntt.h"
#include "components/mldsa/parse.h"
#include "components/mldsa/poly.h"
#include "components/mldsa/rounding.h"
#include "components/mldsa/sample.h"

namespace kv::mldsa {
namespace {

// C++'s % takes the sign of the dividend, so a negative remainder gets one Q added: modq(-1) gives
// Q - 1 and modq(-Q) gives 0. The models and comparisons below rely on this single representative
// in [0, Q).
int64_t modq(int64_t a) {
    a %= Q;
    return a < 0 ? a + Q : a;
}

// a * b in Z_q[X]/(X^256 + 1), coefficients in [0, q).
std::array<int64_t, N> schoolbook(const int32_t *a, const int32_t *b) {
    std::array<int64_t, N> r{};
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            // Widening a[i] before the multiplication matters: two coefficients near Q give a
            // product of about 2^46, far beyond 32 bits.
            int64_t p = modq(int64_t{a[i]} * b[j]);
            // X^256 equals -1 in this ring, so a term of degree 256 or more comes back 256 places
            // lower with its sign changed. For i = 255 and j = 1 the product is subtracted from
            // coefficient 0.
            if (i + j < N) r[static_cast<size_t>(i + j)] = modq(r[static_cast<size_t>(i + j)] + p);
            else r[static_cast<size_t>(i + j - N)] = modq(r[static_cast<size_t>(i + j - N)] - p);
        }
    return r;
}

// Returns 11 polynomials in a fixed order: 0 zero, 1 one, 2 one-hot, 3 all Q - 1, 4 all -(Q - 1),
// 5 to 10 random. RowProductIsTheSumOfProducts picks entries by index, so inserting or reordering
// here changes which extremes it multiplies.
std::vector<Poly> test_polys(std::mt19937 &rng) {
    std::vector<Poly> v;
    Poly p{};
    v.push_back(p);  // zero
    p.c[0] = 1;
    v.push_back(p);  // one
    p = Poly{};
    p.c[255] = Q - 1;
    v.push_back(p);  // one-hot at the top, largest value
    for (auto &c : p.c) c = Q - 1;
    v.push_back(p);
    for (auto &c : p.c) c = -(Q - 1);
    v.push_back(p);
    std::uniform_int_distribution<int32_t> d(-(Q - 1), Q - 1);
    for (int t = 0; t < 6; t++) {
        for (auto &c : p.c) c = d(rng);
        v.push_back(p);
    }
    return v;
}

TEST(MldsaNtt, ProductsMatchSchoolbook) {
    std::mt19937 rng(1);
    auto polys = test_polys(rng);
    for (size_t x = 0; x < polys.size(); x++)
        for (size_t y = 0; y < polys.size(); y += 3) {
            NttPoly ah, bh, ph;
            ntt(ah, polys[x]);
            ntt(bh, polys[y]);
            // Inputs lie within Q - 1 of zero, and the transform may let them grow, but to less
            // than 9 * Q, which still fits well inside int32_t.
            for (int i = 0; i < N; i++) ASSERT_LT(std::abs(ah.c[i]), 9 * Q);
            pointwise_mont(ph, ah, bh);
            Poly prod;
            // The factor 2^-32 left by pointwise_mont has to be cancelled by invntt_tomont, since
            // the result is compared with the plain product without any correction.
            invntt_tomont(prod, ph);
            auto want = schoolbook(polys[x].c, polys[y].c);
            for (int i = 0; i < N; i++) {
                // The range is checked on the raw coefficient because modq in the next comparison
                // would hide a value that is congruent but too large.
                ASSERT_LT(std::abs(prod.c[i]), Q);
                ASSERT_EQ(modq(prod.c[i]), want[static_cast<size_t>(i)]) << x << " " << y << " coeff " << i;
            }
        }
}

TEST(MldsaNtt, RowProductIsTheSumOfProducts) {
    std::mt19937 rng(2);
    auto polys = test_polys(rng);
    NttPoly a[7], v[7], single, row;
    for (int j = 0; j < 7; j++) {
        // Indices 3 + j and 10 - j cover 3 to 9 and 10 down to 4, so the two constant extremes are
        // multiplied by random polynomials: entry 3 by 10, and entry 4 by 9 in both orders. All
        // stay within the 11 entries of test_polys.
        ntt(a[j], polys[static_cast<size_t>(3 + j)]);  // extremes and random: the largest |products|
        ntt(v[j], polys[static_cast<size_t>(10 - j)]);
    }
    row_product_mont(row, a, v, 7);
    for (int i = 0; i < N; i++) {
        // The reference adds seven separately reduced products in 64 bits. row_product_mont may
        // end on another representative of the same class, so both sides go through modq before
        // they are compared.
        int64_t sum = 0;
        for (int j = 0; j < 7; j++) {
            pointwise_mont(single, a[j], v[j]);
            sum += single.c[i];
        }
        ASSERT_LT(std::abs(row.c[i]), Q);
        ASSERT_EQ(modq(row.c[i]), modq(sum)) << i;
    }
}

TEST(MldsaField, MontgomeryReduceAtItsBounds) {
    // The largest magnitude tried is one below 2^31 * Q, with both signs; the result must still be
    // strictly between -Q and Q.
    const int64_t lim = (int64_t{1} << 31) * Q - 1;
    for (int64_t a : {lim, -lim, int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{Q} * Q, int64_t{123456789} * 98765}) {
        int32_t r = montgomery_reduce(a);
        EXPECT_LT(std::abs(r), Q) << a;
        // Montgomery reduction returns a * 2^-32 mod Q. Multiplying the result by 2^32 mod Q,
        // which is 4193792, and comparing with a avoids computing an inverse.
        EXPECT_EQ(modq(int64_t{r} * ((int64_t{1} << 32) % Q)), modq(a)) << a;
    }
    // Multiples of Q with either sign must freeze to 0, not to Q. The upper extreme stays 2^22
    // below the int32_t maximum, while the lower one goes down to -2147483647.
    for (int32_t a : {0, 1, Q - 1, Q, -Q, 2147483647 - (1 << 22), -2147483647}) {
        int32_t f = freeze(a);
        EXPECT_TRUE(f >= 0 && f < Q) << a;
        EXPECT_EQ(f, modq(a)) << a;
    }
}

// FIPS 204 Algorithm 36 with plain integer arithmetic.
void naive_decompose(int32_t r, int32_t g2, int32_t &r1, int32_t &r0) {
    int32_t rp = static_cast<int32_t>(modq(r));
    r0 = rp % (2 * g2);
    // Moves the remainder from [0, 2 * g2) to the centred range (-g2, g2]; a remainder of exactly
    // g2 stays positive.
    if (r0 > g2) r0 -= 2 * g2;
    // Without this case the top of the range would get a high part one too large. With g2 = (Q -
    // 1) / 32 and r = Q - 1, r0 is 0 and the quotient would be 16; instead r1 wraps to 0 and r0
    // becomes -1.
    if (rp - r0 == Q - 1) {
        r1 = 0;
        r0 -= 1;
    } else {
        r1 = (rp - r0) / (2 * g2);
    }
}

template <int32_t G2>
void check_rounding_exhaustively() {
    // M is the number of high parts, 44 or 16 for the two values of G2, and a hint steps around
    // that circle. With M = 44, stepping up from 43 gives 0 and stepping down from 0 gives 43;
    // adding M before the % keeps the downward step from going negative.
    constexpr int32_t M = (Q - 1) / (2 * G2);
    for (int32_t r = 0; r < Q; r++) {
        int32_t r1, r0, n1, n0;
        decompose<G2>(r, r1, r0);
        naive_decompose(r, G2, n1, n0);
        // FAIL returns from this function, so the loop over about 8.4 million values stops at the
        // first mismatch instead of reporting each one.
        if (r1 != n1 || r0 != n0) FAIL() << "decompose " << r << ": " << r1 << "," << r0 << " want " << n1 << "," << n0;
        // UseHint (Algorithm 40) from its definition.
        int32_t up = n0 > 0 ? (n1 + 1) % M : (n1 - 1 + M) % M;
        if (use_hint<G2>(r, 0) != n1 || use_hint<G2>(r, 1) != up) FAIL() << "use_hint " << r;
    }
}

TEST(MldsaRounding, DecomposeAndUseHintGamma2Div88) { check_rounding_exhaustively<(Q - 1) / 88>(); }
TEST(MldsaRounding, DecomposeAndUseHintGamma2Div32) { check_rounding_exhaustively<(Q - 1) / 32>(); }

TEST(MldsaRounding, Power2RoundExhaustive) {
    for (int32_t r = 0; r < Q; r++) {
        int32_t r1, r0;
        power2round(r, r1, r0);
        // The low part is centred in (-4096, 4096]. For r = 4096 it stays 4096 with high part 0;
        // for r = 4097 it becomes -4095 with high part 1.
        int32_t n0 = r % 8192;
        if (n0 > 4096) n0 -= 8192;
        if (r0 != n0 || r1 != (r - n0) / 8192) FAIL() << r;
    }
}

// FIPS 204 Lemma: for ||z|| <= gamma2, UseHint(MakeHint(z, r), r) = HighBits(r + z).
template <int32_t G2>
void check_hint_lemma() {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> rd(0, Q - 1), zd(-G2, G2);
    for (int t = 0; t < 200000; t++) {
        // The first 1000 rounds walk r down from Q - 1 in steps of 97, around the place where the
        // high part wraps to 0. Every seventh round puts z on a limit of the lemma, with bit 3 of
        // t choosing the sign: t = 7 gives -G2, t = 14 gives G2.
        int32_t r = t < 1000 ? (Q - 1 - t * 97 % (2 * G2)) : rd(rng), z = t % 7 == 0 ? (t & 8 ? G2 : -G2) : zd(rng);
        // r + z can leave [0, Q) at either end, so it is reduced first: r = Q - 1 with z = G2
        // gives G2 - 1. make_hint takes this reduced sum, not z itself.
        int32_t rz = static_cast<int32_t>(modq(int64_t{r} + z));
        int32_t h = make_hint<G2>(r, rz);
        ASSERT_EQ(use_hint<G2>(r, h), highbits<G2>(rz)) << r << " " << z;
    }
}
TEST(MldsaRounding, HintLemma) {
    check_hint_lemma<(Q - 1) / 88>();
    check_hint_lemma<(Q - 1) / 32>();
}

// BitsToBytes (Algorithm 12) of the BITS-bit little-endian values v[i].
std::vector<uint8_t> naive_pack(const std::vector<uint32_t> &v, int bits) {
    std::vector<uint8_t> out(v.size() * static_cast<size_t>(bits) / 8, 0);
    size_t pos = 0;
    // pos counts bits across the whole output, lowest bit of each value first. Packing 1 and then
    // 2 at three bits sets bits 0 and 4, so the first byte is 0x11. The buffer must start zeroed
    // because bits are only ORed in.
    for (uint32_t x : v)
        for (int b = 0; b < bits; b++, pos++) out[pos / 8] |= static_cast<uint8_t>(((x >> b) & 1) << (pos % 8));
    return out;
}

// The codec stores B - w, so w from B - 2^BITS + 1 to B maps onto all BITS-bit values. With BITS =
// 3 and B = 2, w = 2 is stored as 0 and w = -5 as 7. Round 0 fills the polynomial with the lowest
// value, round 1 with the highest, and the others are random.
template <int BITS, int32_t B>
void check_offset_codec(std::mt19937 &rng) {
    std::uniform_int_distribution<int32_t> d(B - (1 << BITS) + 1, B);
    for (int t = 0; t < 20; t++) {
        Poly w;
        std::vector<uint32_t> v;
        for (int i = 0; i < N; i++) {
            w.c[i] = t == 0 ? B - (1 << BITS) + 1 : t == 1 ? B : d(rng);
            v.push_back(static_cast<uint32_t>(B - w.c[i]));
        }
        std::vector<uint8_t> bytes(32 * BITS);
        pack_offset<BITS, B>(bytes.data(), w.c);
        ASSERT_EQ(bytes, naive_pack(v, BITS)) << BITS;
        Poly back;
        unpack_offset<BITS, B>(back.c, bytes.data());
        for (int i = 0; i < N; i++) ASSERT_EQ(back.c[i], w.c[i]);
    }
}

TEST(MldsaEncoding, BitPackingMatchesBitsToBytes) {
    std::mt19937 rng(4);
    check_offset_codec<3, 2>(rng);          // s1, s2 with eta = 2 (all 3-bit patterns)
    check_offset_codec<4, 4>(rng);          // eta = 4
    check_offset_codec<13, 4096>(rng);      // t0
    check_offset_codec<18, 1 << 17>(rng);   // z, gamma1 = 2^17
    check_offset_codec<20, 1 << 19>(rng);   // z, gamma1 = 2^19
    // These widths store the coefficients as they are, unsigned and without an offset. The width
    // is a template argument of the codecs, so the run-time value has to be matched by the ifs
    // below.
    for (int bits : {4, 6, 10}) {
        Poly w;
        std::vector<uint32_t> v;
        for (int i = 0; i < N; i++) {
            w.c[i] = static_cast<int32_t>(rng() & ((1u << bits) - 1));
            v.push_back(static_cast<uint32_t>(w.c[i]));
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(32 * bits));
        Poly back;
        if (bits == 4) { pack_simple<4>(bytes.data(), w.c); unpack_simple<4>(back.c, bytes.data()); }
        if (bits == 6) { pack_simple<6>(bytes.data(), w.c); unpack_simple<6>(back.c, bytes.data()); }
        if (bits == 10) { pack_simple<10>(bytes.data(), w.c); unpack_simple<10>(back.c, bytes.data()); }
        ASSERT_EQ(bytes, naive_pack(v, bits)) << bits;
        for (int i = 0; i < N; i++) ASSERT_EQ(back.c[i], w.c[i]);
    }
}

TEST(MldsaEncoding, HintsRoundTripAndCountsAreCumulative) {
    std::mt19937 rng(5);
    constexpr int K = 4, OMEGA = 80;
    for (int t = 0; t < 200; t++) {
        Poly h[K] = {};
        int total = t % 81;  // 0 .. omega ones
        for (int n = 0; n < total;) {
            Poly &p = h[rng() % K];
            int32_t &c = p.c[rng() % N];
            // A position already set is not counted again, so the loop ends with exactly total
            // distinct ones, even when the generator repeats itself.
            if (c == 0) c = 1, n++;
        }
        // The encoding is OMEGA position bytes followed by K running counts, so the last byte
        // holds the total over all polynomials. The buffer is left uninitialised: pack_hints must
        // also write the unused position bytes.
        uint8_t enc[OMEGA + K];
        pack_hints<K, OMEGA>(enc, h);
        EXPECT_EQ(enc[OMEGA + K - 1], total);
        // Also uninitialised, so unpack_hints has to write the zeros as well as the ones for the
        // full comparison to hold.
        Poly back[K];
        ASSERT_TRUE((unpack_hints<K, OMEGA>(back, enc)));
        for (int i = 0; i < K; i++)
            for (int j = 0; j < N; j++) ASSERT_EQ(back[i].c[j], h[i].c[j]);
    }
}

TEST(MldsaSampling, ChallengeHasTauSignedOnes) {
    uint8_t ct[64];
    for (int t = 0; t < 50; t++) {
        for (int i = 0; i < 64; i++) ct[i] = static_cast<uint8_t>(t * 31 + i);
        Poly c;
        sample_in_ball<60>(c, ct, 64);
        int ones = 0;
        for (int i = 0; i < N; i++) {
            ASSERT_LE(std::abs(c.c[i]), 1);
            ones += c.c[i] != 0;
        }
        // Exactly 60 non-zero coefficients means that no placed one was overwritten or lost; the
        // signs themselves are not compared here.
        EXPECT_EQ(ones, 60);
    }
}

}  // namespace
}  // namespace kv::mldsa

namespace kv::mldsa {
namespace {

// The public key's hash drawn in a lane beside A's entries is SHAKE256 of
// the message, whatever its length against the rate (136 bytes: empty, one
// short of, exactly and one past a block, and the three public-key sizes),
// and A's entries are those of expand_a.
TEST(MldsaSampling, HashBesideTheMatrixIsShake256) {
    std::mt19937 rng(204);
    uint8_t rho[SEED_BYTES];
    for (auto &b : rho) b = static_cast<uint8_t>(rng());
    for (size_t len : {size_t{0}, size_t{1}, size_t{135}, size_t{136}, size_t{137}, size_t{272}, size_t{1312},
                       size_t{1952}, size_t{2592}}) {
        std::vector<uint8_t> msg(len);
        for (auto &b : msg) b = static_cast<uint8_t>(rng());
        for (int count : {4, 8, 20, 28}) {
            // The row length l is 5 for 20 entries, 7 for 28 and 4 otherwise. Starting at first =
            // l leaves out the first l entries, so a start other than zero is tested too.
            const int l = count == 20 ? 5 : count == 28 ? 7 : 4, first = l;
            std::vector<NttPoly> a(static_cast<size_t>(count)), b(static_cast<size_t>(count));
            uint8_t hash[64], want[64];
            expand_a_hashing(a.data(), rho, l, first, count, hash, sizeof hash, msg.data(), len);
            expand_a(b.data(), rho, l, first, count);
            keccak::shake256(want, sizeof want, msg.data(), len);
            ASSERT_EQ(0, std::memcmp(hash, want, sizeof hash)) << len << " " << count;
            for (int e = 0; e < count; e++)
                ASSERT_EQ(0, std::memcmp(a[static_cast<size_t>(e)].c, b[static_cast<size_t>(e)].c, sizeof a[0].c))
                    << len << " " << count << " " << e;
        }
    }
}

// ExpandS and entries of A drawn in one lane pool are those drawn apart,
// for both eta, with no entry of A, fewer than a group of four and more,
// and fewer polynomials of ExpandS than lanes.
template <int ETA>
void check_pool() {
    std::mt19937 rng(ETA);
    uint8_t rho[SEED_BYTES], rhoprime[CRH_BYTES];
    for (auto &b : rho) b = static_cast<uint8_t>(rng());
    for (auto &b : rhoprime) b = static_cast<uint8_t>(rng());
    // 8, 11 and 15 are the numbers of secret polynomials (s1 and s2 together) of the three
    // parameter sets; 1 and 3 leave some of the four lanes without one.
    for (int count_s : {1, 3, 8, 11, 15})
        for (int count_a : {0, 1, 2, 3, 6}) {
            const int l = 5, a_first = 23;
            std::vector<Poly> s(static_cast<size_t>(count_s)), s_want(static_cast<size_t>(count_s));
            // The extra element keeps data() pointing at real storage when count_a is 0; it is not
            // compared.
            std::vector<NttPoly> a(static_cast<size_t>(count_a) + 1), a_want(static_cast<size_t>(count_a) + 1);
            expand_s_and_a<ETA>(s.data(), rhoprime, count_s, a.data(), rho, l, a_first, count_a);
            expand_s<ETA>(s_want.data(), rhoprime, 0, count_s);
            if (count_a > 0) expand_a(a_want.data(), rho, l, a_first, count_a);
            for (int r = 0; r < count_s; r++)
                ASSERT_EQ(0, std::memcmp(s[static_cast<size_t>(r)].c, s_want[static_cast<size_t>(r)].c, sizeof s[0].c))
                    << count_s << " " << count_a << " s" << r;
            for (int e = 0; e < count_a; e++)
                ASSERT_EQ(0, std::memcmp(a[static_cast<size_t>(e)].c, a_want[static_cast<size_t>(e)].c, sizeof a[0].c))
                    << count_s << " " << count_a << " a" << e;
        }
}

TEST(MldsaSampling, PooledExpandSAndMatrixMatchApart) {
    check_pool<2>();
    check_pool<4>();
}

// The mask pool's polynomials are ExpandMask's, candidate after candidate,
// and its hashes SHAKE256, pooled (lane 3 hashing, a polynomial held aside
// there during the first hash for L = 5 and 7) or not, with hashes of every
// length against the rate between the candidates.
template <int GAMMA1_BITS, int L>
void check_mask_pool(bool pooled) {
    constexpr size_t BYTES = 32 * (GAMMA1_BITS + 1);
    std::mt19937 rng(L);
    uint8_t rhopp[CRH_BYTES];
    for (auto &b : rhopp) b = static_cast<uint8_t>(rng());
    MaskPool<GAMMA1_BITS, L> pool(rhopp, pooled);
    // Indexed by cand, so the array needs as many entries as the loop has rounds. 832 and 1088 are
    // the lengths of mu followed by the encoded w1 in the parameter sets, and 1088 is also exactly
    // eight blocks of 136 bytes.
    const size_t lens[] = {832, 0, 135, 136, 137, 272, 1088, 64};
    for (int cand = 0; cand < 8; cand++) {
        std::vector<Poly> y(L);
        pool.next(y.data());
        for (int j = 0; j < L; j++) {
            // The counter runs on across candidates instead of restarting: with L = 5, candidate 2
            // and j = 1 use 11. It is appended to the seed as two bytes, low byte first.
            const int i = cand * L + j;
            uint8_t seed[CRH_BYTES + 2], bytes[BYTES];
            std::memcpy(seed, rhopp, CRH_BYTES);
            seed[CRH_BYTES] = static_cast<uint8_t>(i);
            seed[CRH_BYTES + 1] = static_cast<uint8_t>(i >> 8);
            keccak::shake256(bytes, sizeof bytes, seed, sizeof seed);
            Poly want;
            unpack_z<GAMMA1_BITS>(want.c, bytes);
            ASSERT_EQ(0, std::memcmp(y[static_cast<size_t>(j)].c, want.c, sizeof want.c)) << pooled << " " << i;
        }
        std::vector<uint8_t> msg(lens[cand]);
        for (auto &b : msg) b = static_cast<uint8_t>(rng());
        uint8_t got[64], want[64];
        // A hash falls between two calls of next, so the following round also shows that hashing
        // left the pool's sequence of polynomials undisturbed.
        pool.hash(got, sizeof got, msg.data(), msg.size());
        keccak::shake256(want, sizeof want, msg.data(), msg.size());
        ASSERT_EQ(0, std::memcmp(got, want, sizeof got)) << pooled << " " << msg.size();
    }
}

TEST(MldsaSampling, MaskPoolIsExpandMaskAndShake256) {
    for (bool pooled : {true, false}) {
        check_mask_pool<17, 4>(pooled);
        check_mask_pool<19, 5>(pooled);
        check_mask_pool<19, 7>(pooled);
    }
}

}  // namespace
}  // namespace kv::mldsa
