// HAWK component internals: the fixed-point FFT table, the NTT modulo p1 and
// p2, Golomb-Rice coding, GF(2) products, and every intermediate
// value of the reference's worked examples (IntermediateValues512/1024.txt):
// key generation, signing and the fixed-point rebuilding of s0 in verification.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "components/hawk/codec.h"
#include "components/hawk/fxfft.h"
#include "components/hawk/golomb_rice.h"
#include "components/hawk/modp.h"
#include "components/hawk/norm_check.h"
#include "components/hawk/poly2.h"
#include "components/hawk/quad_form.h"
#include "components/hawk/rebuild_s0.h"
#include "components/hawk/regen_fg.h"
#include "components/hawk/sampler.h"
#include "components/keccak/keccak.h"
#include "tests/cpp/hawk/hawk_test_util.h"
#include "tests/cpp/hawk/intermediate_reader.h"

using namespace kvtest;
using namespace kv::hawk;

namespace {

// The index is bit-reversed over 10 bits to get the angle: k = 2 has bit 1 set, so r = 2^8 = 256
// and t = pi/4; k = 3 gives r = 768 and t = 3 pi/4. A change in the order of the table therefore
// fails here even if its set of values stays the same.
TEST(HawkFxFft, TwiddleTableMatchesItsDefinition) {
    const double pi = std::acos(-1.0);
    // Entries 0 and 1 are left out because their angles are 0 and pi/2, where the cosine or the
    // sine is 1 and 2^31 does not fit an int32_t. From k = 2 on, both parts stay strictly inside
    // the range.
    for (unsigned k = 2; k < 1024; k++) {
        unsigned r = 0;
        for (int i = 0; i < 10; i++) r |= ((k >> i) & 1u) << (9 - i);
        const double t = 2 * pi * r / 2048;
        EXPECT_EQ(FX32_GM[k].re, static_cast<int32_t>(std::llround(2147483648.0 * std::cos(t)))) << k;
        EXPECT_EQ(FX32_GM[k].im, static_cast<int32_t>(std::llround(2147483648.0 * std::sin(t)))) << k;
    }
}

// The forward transform divides the values at the roots by 2^(logn-1); the
// inverse maps values at the roots to coefficients.
TEST(HawkFxFft, InverseOfForwardIsScaledInput) {
    std::mt19937 rng(7);
    for (unsigned logn : {9u, 10u}) {
        const size_t n = size_t{1} << logn;
        std::vector<int32_t> a(n), b(n);
        // Reducing the raw generator output by hand keeps the inputs identical on every platform,
        // since the standard fixes the sequence of mt19937 but not the algorithm of its
        // distributions. The values lie in -1000000..1000000.
        for (auto &x : a) x = static_cast<int32_t>(rng() % 2000001) - 1000000;
        b = a;
        fx_fft(b.data(), logn);
        fx_ifft(b.data(), logn);
        // An input of 1000000 is expected back as 3906.25 within 18 for n = 512, and as 1953.125
        // within 20 for n = 1024. The tolerance is absolute, so it matters most for small
        // coefficients.
        for (size_t i = 0; i < n; i++) EXPECT_NEAR(b[i], a[i] / static_cast<double>(n / 2), 2.0 * logn) << i;  // truncation per layer
    }
}

// Negacyclic product by the schoolbook rule, modulo p.
std::vector<uint32_t> schoolbook(const std::vector<int32_t> &a, const std::vector<int32_t> &b, uint32_t p) {
    // Sums are kept as plain integers and reduced once at the end. With the ranges used below (|a|
    // <= 1000, |b| <= 127, n <= 1024) a coefficient stays under about 1.3e8, far from the limit of
    // int64_t.
    const size_t n = a.size();
    std::vector<int64_t> c(n, 0);
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) {
            const int64_t v = static_cast<int64_t>(a[i]) * b[j];
            // X^n = -1, so a term that passes the top comes back with its sign flipped: for n =
            // 512, i = j = 300 is subtracted from c[88].
            if (i + j < n) c[i + j] += v;
            else c[i + j - n] -= v;
        }
    std::vector<uint32_t> out(n);
    // The remainder takes the sign of c[i], so p is added before the second reduction: for p = 7,
    // c = -3 gives -3, then 4. The result is in [0, p), the form the exact comparison with the
    // inverse NTT needs.
    for (size_t i = 0; i < n; i++) out[i] = static_cast<uint32_t>(((c[i] % p) + p) % p);
    return out;
}

// Each prime and size goes through three checks that share one forward transform of a: the slot
// order of the adjoint, the product against schoolbook(), and the return to the input. The
// products go to C, so that A still holds the transform for the last check.
TEST(HawkModP, NttProductsAdjointAndRoundTrip) {
    std::mt19937 rng(11);
    for (const ModP *m : {&MODP1, &MODP2}) {
        for (unsigned logn : {9u, 10u}) {
            const size_t n = size_t{1} << logn;
            std::vector<int32_t> a(n), b(n), adj(n);
            for (size_t i = 0; i < n; i++) {
                a[i] = static_cast<int32_t>(rng() % 2001) - 1000;
                b[i] = static_cast<int32_t>(rng() % 255) - 127;
            }
            // The adjoint is a(1/X). As X^n = -1, 1/X^i equals -X^(n-i), so the constant
            // coefficient stays and each other one moves to the mirrored index with its sign
            // changed.
            adj[0] = a[0];
            for (size_t i = 1; i < n; i++) adj[i] = -a[n - i];
            std::vector<uint32_t> A(n), B(n), Adj(n);
            for (size_t i = 0; i < n; i++) {
                A[i] = kv::mod31::from_signed(a[i], m->p);
                B[i] = kv::mod31::from_signed(b[i], m->p);
                Adj[i] = kv::mod31::from_signed(adj[i], m->p);
            }
            std::vector<uint32_t> A0 = A;
            mp_ntt(A.data(), logn, *m);
            mp_ntt(B.data(), logn, *m);
            mp_ntt(Adj.data(), logn, *m);
            // The adjoint is the reversal of the slots.
            for (size_t k = 0; k < n; k++) ASSERT_EQ(Adj[k], A[n - 1 - k]) << k;
            std::vector<uint32_t> C(n);
            // The inner mmul leaves a constant factor in the product, and the outer mmul by r2
            // cancels it. Without it, C would differ from the schoolbook product by that factor in
            // every coefficient.
            for (size_t k = 0; k < n; k++) C[k] = kv::mod31::mmul(kv::mod31::mmul(A[k], B[k], *m), m->r2, *m);
            mp_intt(C.data(), logn, *m);
            EXPECT_EQ(C, schoolbook(a, b, m->p));
            mp_intt(A.data(), logn, *m);
            // Words are compared, not residue classes, so the inverse has to return the same
            // representative that from_signed chose.
            EXPECT_EQ(A, A0);
        }
    }
    // Residues above p/2 stand for negative numbers. p/2, rounded down as p is odd, is the largest
    // residue that stays positive, so the second check pins the boundary itself.
    EXPECT_EQ(kv::mod31::to_signed(MODP1.p - 5, MODP1.p), -5);
    EXPECT_EQ(kv::mod31::to_signed(MODP1.p / 2, MODP1.p), static_cast<int32_t>(MODP1.p / 2));
}

// RebuildS0's quotient (an estimate in double precision, corrected) against
// the integer division it replaces: quotients next to multiples of D (where
// an estimate rounds to the wrong side), the largest quotient, the range
// test's boundary, both signs, small and large divisors, and random values.
TEST(HawkRebuildS0, QuotientMatchesIntegerDivision) {
    // x carries a signed 64-bit value in two's complement. The reference quotient is taken on the
    // magnitude and the sign put back afterwards, which rounds toward zero. A failing ASSERT
    // leaves just this lambda call, and the loops go on with the next case.
    auto expect_like_division = [](uint64_t x, uint32_t D) {
        const bool neg = (x >> 63) != 0;
        const uint64_t ax = neg ? 0 - x : x;
        // A recognisable start value makes a call that reports success without writing its output
        // show up as a mismatch.
        int32_t got = 12345;
        const bool ok = fx_quotient(x, D, 1.0 / static_cast<double>(D), &got);
        // (ax >> 32) < D is the same as ax < D 2^32, that is, a quotient that fits 32 bits. This
        // is also why the cast of ax / D below loses nothing.
        ASSERT_EQ(ok, (ax >> 32) < D) << x << " / " << D;
        if (!ok) return;
        const uint32_t q = static_cast<uint32_t>(ax / D);
        // The quotient uses all 32 bits and is compared as a bit pattern: q = 0xffffffff with
        // positive x is expected as -1, and not as an error.
        EXPECT_EQ(got, static_cast<int32_t>(neg ? 0u - q : q)) << x << " / " << D;
    };
    std::mt19937_64 rng(21);
    std::vector<uint32_t> divisors = {1, 2, 3, 7, 1000003, (1u << 29) + 1, (1u << 30) - 3, (1u << 30) - 1};
    // Random divisors lie in 1..2^30 - 1, like the fixed ones. D 2^32 is then below 2^62, so the
    // boundary values and their negatives keep a correct sign bit.
    for (int i = 0; i < 24; i++) divisors.push_back(1 + static_cast<uint32_t>(rng() % ((1u << 30) - 1)));
    for (uint32_t D : divisors) {
        // The pairs around 2^31 and 2^32 - 1 test the point where the result changes sign as an
        // int32_t and the top of the range.
        const uint64_t qs[] = {0, 1, 2, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff, rng() & 0xffffffff,
                               rng() & 0xffffffff};
        for (uint64_t q : qs)
            for (uint64_t r : {uint64_t{0}, uint64_t{1}, uint64_t{D} - 1, uint64_t{D} / 2}) {
                // A remainder must be below D for q to be the quotient. This drops just r = 1 for
                // D = 1.
                if (r >= D) continue;
                const uint64_t ax = q * D + r;
                expect_like_division(ax, D);
                expect_like_division(0 - ax, D);
            }
        // The range test's boundary: |x| = D 2^32 fails, one less passes.
        expect_like_division(uint64_t{D} << 32, D);
        expect_like_division(0 - (uint64_t{D} << 32), D);
        expect_like_division((uint64_t{D} << 32) - 1, D);
        // The random shift of 0 to 39 bits spreads the magnitudes, so small and large divisors
        // both meet values inside and outside the range. Negative values can come from a shift of
        // 0 alone.
        for (int i = 0; i < 200; i++) expect_like_division(rng() >> (rng() % 40), D);
    }
}

TEST(HawkGolombRice, RoundTripAndLimits) {
    std::mt19937 rng(3);
    // low is the number of bits stored directly and L bounds the values to -2^L..2^L - 1. For {5,
    // 9} that is -512..511, with a high part of at most 511 >> 5 = 15.
    struct Case { unsigned low, L; } cases[] = {{5, 9}, {6, 10}, {9, 12}, {10, 14}};
    for (auto c : cases) {
        std::vector<int16_t> a(64), b(64);
        for (size_t i = 0; i < a.size(); i++)
            a[i] = static_cast<int16_t>(static_cast<int32_t>(rng() % (2u << c.L)) - (1 << c.L));
        // The first four entries are forced to the edges. A negative v is coded as -v - 1 plus a
        // sign bit, so -2^L and 2^L - 1 share the same magnitude bits, as do -1 and 0; a lost sign
        // would show here.
        a[0] = static_cast<int16_t>(-(1 << c.L));
        a[1] = static_cast<int16_t>((1 << c.L) - 1);
        a[2] = 0;
        a[3] = -1;
        std::vector<uint8_t> buf(1024, 0);
        BitWriter w(buf.data(), buf.size());
        gr_encode(w, a.data(), a.size(), c.low);
        w.flush();
        ASSERT_FALSE(w.overflow());
        BitReader r(buf.data(), (w.bit_pos() + 7) / 8);
        ASSERT_TRUE(gr_decode(r, b.data(), b.size(), c.low, c.L));
        EXPECT_EQ(a, b);
        EXPECT_TRUE(r.skip_zero_pad());
        // One byte short: the last unary part cannot end.
        BitReader r2(buf.data(), (w.bit_pos() + 7) / 8 - 1);
        EXPECT_FALSE(gr_decode(r2, b.data(), b.size(), c.low, c.L));
    }
    // A unary part of 2^(L - low) zeros is rejected, one less is the maximum.
    for (unsigned z : {15u, 16u}) {
        std::vector<uint8_t> buf(32, 0);
        BitWriter w(buf.data(), buf.size());
        w.put_bits(0, 8);            // signs
        for (int i = 0; i < 8; i++) w.put_bits(31, 5);  // low parts
        for (int i = 0; i < 7; i++) w.put_bits(1, 1);   // seven unary parts of 0
        // Bits go out lowest first, so 1 << z in z + 1 bits is z zeros and the closing 1. With low
        // part 31, z = 15 gives 15 * 32 + 31 = 511, the maximum for L = 9; z = 16 would give 543.
        w.put_bits(1u << z, z + 1);
        w.flush();
        int16_t out[8];
        BitReader r(buf.data(), buf.size());
        EXPECT_EQ(gr_decode(r, out, 8, 5, 9), z == 15);
        if (z == 15) {
            EXPECT_EQ(out[7], 511);
        }
    }
}

// The word-at-a-time decoder against a bit-by-bit reading of the format, on
// long inputs whose codes straddle every window position: all zeros (many
// codes per window), all at the largest high part (runs crossing windows),
// and random mixtures, with each parameter pair of both sets; and every
// truncation of one encoding fails.
TEST(HawkGolombRice, WordDecoderMatchesBitReading) {
    std::mt19937 rng(9);
    struct Case { unsigned low, L; } cases[] = {{5, 9}, {6, 10}, {9, 12}, {10, 14}, {7, 8}};
    for (auto c : cases) {
        const int32_t hi = (1 << c.L) - 1;
        for (int kind = 0; kind < 4; kind++) {
            std::vector<int16_t> a(1024), b(1024);
            for (size_t i = 0; i < a.size(); i++) {
                // Kind 0 is all zeros; kind 1 alternates the two extremes, which differ in the
                // sign bit alone; kind 2 is uniform over the full range; kind 3 mixes the maximum,
                // about one time in three, with values in -2..1.
                const int32_t v = kind == 0   ? 0
                                  : kind == 1 ? (i % 2 ? hi : -hi - 1)
                                  : kind == 2 ? static_cast<int32_t>(rng() % (2u << c.L)) - (1 << c.L)
                                              : (rng() % 3 == 0 ? hi : static_cast<int32_t>(rng() % 4) - 2);
                a[i] = static_cast<int16_t>(v);
            }
            // The longest code is 1 sign bit, 10 low bits and 16 unary bits for {10, 14}, so 1024
            // values need at most 3456 bytes. Larger parameters would need a larger buffer.
            std::vector<uint8_t> buf(8192, 0);
            BitWriter w(buf.data(), buf.size());
            gr_encode(w, a.data(), a.size(), c.low);
            w.flush();
            const size_t len = (w.bit_pos() + 7) / 8;
            // Bit-by-bit reading of the same bytes.
            size_t pos = 0;
            auto bit = [&] { const unsigned v = (buf[pos / 8] >> (pos % 8)) & 1u; pos++; return v; };
            std::vector<int16_t> ref(a.size());
            std::vector<unsigned> sg(a.size());
            // The three parts are stored one after the other for the whole array: all signs, then
            // all low parts, then all unary parts. The loops must keep this order, since they
            // share the single position pos.
            for (auto &x : sg) x = bit();
            for (auto &x : ref) {
                int32_t v = 0;
                for (unsigned t = 0; t < c.low; t++) v |= static_cast<int32_t>(bit()) << t;
                x = static_cast<int16_t>(v);
            }
            for (size_t i = 0; i < ref.size(); i++) {
                int32_t z = 0;
                while (bit() == 0) z++;
                // With low = 5, two zeros and a low part of 3 give m = 2 * 32 + 3 = 67; a set sign
                // bit turns it into -68.
                const int32_t m = (z << c.low) | ref[i];
                ref[i] = static_cast<int16_t>(sg[i] ? -m - 1 : m);
            }
            // This checks the encoder against the bit reading first, so a later failure points to
            // gr_decode.
            ASSERT_EQ(ref, a);
            BitReader r(buf.data(), len);
            ASSERT_TRUE(gr_decode(r, b.data(), b.size(), c.low, c.L)) << c.low << " " << kind;
            ASSERT_EQ(a, b) << c.low << " " << kind;
            // pos stands right after the closing 1 of the last code. The decoder may load whole
            // words but must report exactly this position, or whatever follows the codes would be
            // read from the wrong place.
            ASSERT_EQ(r.bit_pos(), pos);
            // Cuts of 1 to 39 bytes are tried. Each removes at least the last byte, which holds
            // the closing 1 of the last code, so no cut input can be complete.
            for (size_t cut = len - 1; cut + 40 > len && cut > 0; cut--) {
                BitReader rc(buf.data(), cut);
                ASSERT_FALSE(gr_decode(rc, b.data(), b.size(), c.low, c.L)) << cut;
            }
        }
    }
}

// The constant coefficient of q00 is rebuilt on 16 bits: a high part the
// encoder never writes (>= 2^(15 - eb)) wraps to a negative value, which
// verification then rejects.
TEST(HawkCodec, PublicKeyConstantCoefficientWrapsOn16Bits) {
    for (unsigned logn : {9u, 10u}) {
        const Params &P = params_of(logn);
        const size_t n = P.n, half = n / 2;
        // Just half of q00 is encoded, because it is its own adjoint: the other half follows as
        // q00[n-i] = -q00[i], and q00[n/2] is 0.
        std::vector<int16_t> head(half, 3), q01(n, -5), q00(n), d01(n);
        std::vector<uint8_t> pk(P.pk_bytes, 0);
        const int16_t hi = static_cast<int16_t>(1 << (15 - P.eb()));  // 256 (HAWK-512) / 512 (HAWK-1024)
        head[0] = hi;
        BitWriter w(pk.data(), pk.size());
        gr_encode(w, head.data(), half, P.low00);
        // The low eb bits of the constant coefficient follow the coded half of q00 and come before
        // the padding; head[0] holds its remaining high bits. The decoder expects the parts in
        // this order.
        w.put_bits(5, P.eb());
        w.pad_to_byte();
        gr_encode(w, q01.data(), n, P.low01);
        w.flush();
        ASSERT_FALSE(w.overflow());
        ASSERT_TRUE(decode_public(P, pk.data(), q00.data(), d01.data()));
        // For HAWK-512, eb is 7: 256 * 2^7 + 5 = 32773, which is -32763 on 16 bits. decode_public
        // still succeeds, so the caller has to deal with the negative value.
        EXPECT_EQ(q00[0], static_cast<int16_t>(-32768 + 5));
        EXPECT_EQ(q00[1], 3);
        EXPECT_EQ(q00[n - 1], -3);
        EXPECT_EQ(q00[half], 0);
        EXPECT_EQ(d01, q01);
        // A non-zero bit between the eb bits and the byte boundary is refused.
        BitWriter w2(pk.data(), pk.size());
        // Zeroing removes the first encoding, so the bits not covered by the new one are zero
        // again. std::fill leaves the storage in place, and the pointer held by w2 stays valid.
        std::fill(pk.begin(), pk.end(), 0);
        head[0] = 1;
        gr_encode(w2, head.data(), half, P.low00);
        w2.put_bits(0, P.eb());
        // The position is taken before pad_to_byte, so it names the first padding bit.
        const size_t bit = w2.bit_pos();
        w2.pad_to_byte();
        gr_encode(w2, q01.data(), n, P.low01);
        w2.flush();
        // Accepting the untouched key first shows that the refusal below comes from the one
        // flipped bit.
        ASSERT_TRUE(decode_public(P, pk.data(), q00.data(), d01.data()));
        ASSERT_NE(bit % 8, 0u);  // this layout leaves padding bits after e
        pk[bit / 8] = static_cast<uint8_t>(pk[bit / 8] | (1u << (bit % 8)));
        EXPECT_FALSE(decode_public(P, pk.data(), q00.data(), d01.data()));
    }
}

TEST(HawkPoly2, ProductsMatchSchoolbook) {
    std::mt19937_64 rng(5);
    for (size_t n : {size_t{512}, size_t{1024}}) {
        const size_t nw = n / 64;
        std::vector<uint64_t> a(nw), b(nw), c(nw, 0);
        for (auto &x : a) x = rng();
        for (auto &x : b) x = rng();
        // gf2_mul_acc adds its product to what c already holds, so c has to start at zero. Modulo
        // 2 the sign of a wrapped term vanishes, and the reference below simply takes i + j modulo
        // n.
        gf2_mul_acc(c.data(), a.data(), b.data(), nw);
        std::vector<uint64_t> ref(nw, 0);
        for (size_t i = 0; i < n; i++) {
            if (((a[i / 64] >> (i % 64)) & 1) == 0) continue;
            for (size_t j = 0; j < n; j++)
                if ((b[j / 64] >> (j % 64)) & 1) ref[(i + j) % n / 64] ^= uint64_t{1} << ((i + j) % n % 64);
        }
        EXPECT_EQ(c, ref);
    }
}

// Elements are narrowed without a range check, so T must be wide enough for the listed values; one
// that does not fit would be changed before the comparison.
template <class T>
std::vector<T> as(const std::vector<long> &v) {
    return std::vector<T>(v.begin(), v.end());
}

// Coefficient i becomes bit i % 64 of word i / 64, the layout of the GF(2) routines. The word
// count is rounded down, so the length must be a multiple of 64. Masking with 1 also reduces
// negative integers correctly: -3 gives 1.
std::vector<uint64_t> bits_to_words(const std::vector<long> &bits) {
    std::vector<uint64_t> w(bits.size() / 64, 0);
    for (size_t i = 0; i < bits.size(); i++) w[i / 64] |= static_cast<uint64_t>(bits[i] & 1) << (i % 64);
    return w;
}

class HawkIntermediate : public ::testing::TestWithParam<unsigned> {};

// One worked example is followed from seed to accepted signature. Computed values are passed on
// from stage to stage: the hash of the public key enters the secret key and the message hash, and
// the signature made here is the one verified. The first mismatch reported is therefore the one to
// look at.
TEST_P(HawkIntermediate, KeygenSignVerifyValues) {
    const unsigned logn = GetParam();
    const Params &P = params_of(logn);
    const size_t n = P.n;
    auto iv = read_intermediate(vec_path(logn == 9 ? "IntermediateValues512.txt" : "IntermediateValues1024.txt"));
    const IvSection &K = iv.at("Keygen"), &S = iv.at("Sign"), &V = iv.at("Verify");

    // Key generation: f, g from kgseed; Q = B* B; the encodings.
    auto kgseed = unhex(K.at("kgseed"));
    ASSERT_EQ(kgseed.size(), P.kgseed_bytes);
    std::vector<int8_t> f(n), g(n);
    regen_fg(P, kgseed.data(), f.data(), g.data());
    EXPECT_EQ(f, as<int8_t>(K.list("f")));
    EXPECT_EQ(g, as<int8_t>(K.list("g")));
    auto F = as<int16_t>(K.list("F")), G = as<int16_t>(K.list("G"));
    std::vector<int8_t> F8(F.begin(), F.end()), G8(G.begin(), G.end());
    // quad_form leaves q00, q01 and q11 in the first three blocks of n words, as signed values in
    // unsigned words. The fourth block is not read back.
    std::vector<uint32_t> tmp(4 * n);
    quad_form(logn, f.data(), g.data(), F8.data(), G8.data(), tmp.data());
    std::vector<int32_t> q00(n), q01(n), q11(n);
    for (size_t i = 0; i < n; i++) {
        q00[i] = static_cast<int32_t>(tmp[i]);
        q01[i] = static_cast<int32_t>(tmp[n + i]);
        q11[i] = static_cast<int32_t>(tmp[2 * n + i]);
    }
    EXPECT_EQ(q00, as<int32_t>(K.list("q00")));
    EXPECT_EQ(q01, as<int32_t>(K.list("q01")));
    EXPECT_EQ(q11, as<int32_t>(K.list("q11")));
    // The encoder takes 16-bit coefficients. q11 is compared above but is not an input of the
    // public key.
    std::vector<int16_t> q00s(q00.begin(), q00.end()), q01s(q01.begin(), q01.end());
    std::vector<uint8_t> pk(P.pk_bytes), sk(P.sk_bytes);
    ASSERT_TRUE(encode_public(P, q00s.data(), q01s.data(), pk.data()));
    EXPECT_EQ(hex(pk.data(), pk.size()), K.at("pub"));
    uint8_t hpub[64];
    kv::keccak::shake256(hpub, P.hpub_bytes, pk.data(), pk.size());
    EXPECT_EQ(hex(hpub, P.hpub_bytes), S.at("hpub"));
    encode_secret(P, kgseed.data(), F8.data(), G8.data(), hpub, sk.data());
    EXPECT_EQ(hex(sk.data(), sk.size()), K.at("priv"));
    std::vector<int16_t> dq00(n), dq01(n);
    ASSERT_TRUE(decode_public(P, pk.data(), dq00.data(), dq01.data()));
    EXPECT_EQ(dq00, q00s);
    EXPECT_EQ(dq01, q01s);

    // The draws: the RNG stream SHAKE256("rng <logn> 0") served keygen
    // (kgseed-sized draws up to the accepted one), then the salt and sampler draws.
    StreamRng stream("rng " + std::to_string(logn) + " 0");
    std::vector<uint8_t> d(40);
    size_t kg_draws = 0;
    // The stream must stand exactly where key generation stopped. Seeds of the same size are drawn
    // until the known kgseed turns up; the limit of 200 ends the loop if it never does, and the
    // assertion then stops the test.
    do {
        StreamRng::cb(&stream, d.data(), P.kgseed_bytes);
        kg_draws++;
    } while (!std::equal(kgseed.begin(), kgseed.end(), d.begin()) && kg_draws < 200);
    ASSERT_LT(kg_draws, 200u);
    std::vector<uint8_t> r1(P.salt_bytes), r2(SAMPLER_DRAW_BYTES);
    // The salt draw comes first and the sampler draw second. Swapping them or changing a size
    // would shift all later bytes of the stream.
    StreamRng::cb(&stream, r1.data(), r1.size());
    StreamRng::cb(&stream, r2.data(), r2.size());

    // Signing: M, salt, h, t = B h mod 2, d = 2x, w1, s1, signature.
    const std::string msg = "data " + std::to_string(logn) + " 0";
    uint8_t mh[64], salt[40];
    {
        kv::keccak::Ctx c;
        kv::keccak::init(c, kv::keccak::SHAKE256_RATE);
        kv::keccak::absorb(c, reinterpret_cast<const uint8_t *>(msg.data()), msg.size());
        kv::keccak::absorb(c, hpub, P.hpub_bytes);
        kv::keccak::finalize(c, 0x1F);
        kv::keccak::squeeze(c, mh, 64);
        EXPECT_EQ(hex(mh, 64), S.at("hm"));
        // The salt depends on the message hash, the seed, these four zero bytes and the random
        // draw r1, absorbed in that order. 0x1F is the SHAKE domain and padding byte.
        const uint8_t ctr0[4] = {0, 0, 0, 0};
        kv::keccak::init(c, kv::keccak::SHAKE256_RATE);
        kv::keccak::absorb(c, mh, 64);
        kv::keccak::absorb(c, kgseed.data(), kgseed.size());
        kv::keccak::absorb(c, ctr0, 4);
        kv::keccak::absorb(c, r1.data(), r1.size());
        kv::keccak::finalize(c, 0x1F);
        kv::keccak::squeeze(c, salt, P.salt_bytes);
        EXPECT_EQ(hex(salt, P.salt_bytes), S.at("salt"));
    }
    std::vector<uint8_t> hb(P.hash_bytes());
    {
        kv::keccak::Ctx c;
        kv::keccak::init(c, kv::keccak::SHAKE256_RATE);
        kv::keccak::absorb(c, mh, 64);
        kv::keccak::absorb(c, salt, P.salt_bytes);
        kv::keccak::finalize(c, 0x1F);
        kv::keccak::squeeze(c, hb.data(), hb.size());
    }
    std::vector<uint64_t> h0(n / 64), h1(n / 64);
    // The hash output is split in two halves of n / 8 bytes, 64 each for n = 512: the first is h0,
    // the second h1.
    gf2_load(h0.data(), hb.data(), n);
    gf2_load(h1.data(), hb.data() + n / 8, n);
    EXPECT_EQ(h0, bits_to_words(S.list("h0")));
    EXPECT_EQ(h1, bits_to_words(S.list("h1")));
    // t0 = f h0 + F h1 and t1 = g h0 + G h1 modulo 2. Each is the sum of two accumulating
    // products, which is why both start at zero.
    std::vector<uint64_t> f2(n / 64), g2(n / 64), t0(n / 64, 0), t1(n / 64, 0);
    gf2_pack8(f2.data(), f.data(), n);
    gf2_pack8(g2.data(), g.data(), n);
    auto F2 = bits_to_words(S.list("F2")), G2 = bits_to_words(S.list("G2"));
    gf2_mul_acc(t0.data(), f2.data(), h0.data(), n / 64);
    gf2_mul_acc(t0.data(), F2.data(), h1.data(), n / 64);
    gf2_mul_acc(t1.data(), g2.data(), h0.data(), n / 64);
    gf2_mul_acc(t1.data(), G2.data(), h1.data(), n / 64);
    EXPECT_EQ(t0, bits_to_words(S.list("t0")));
    EXPECT_EQ(t1, bits_to_words(S.list("t1")));
    std::vector<uint8_t> tb(n / 4);
    gf2_store(tb.data(), t0.data(), n);
    gf2_store(tb.data() + n / 8, t1.data(), n);
    // The two halves of the sample lie one after the other: dx0 in the first n entries, dx1 in the
    // rest.
    std::vector<int8_t> dx(2 * n);
    sample(P, mh, kgseed.data(), 1, r2.data(), tb.data(), dx.data());
    EXPECT_EQ(std::vector<int8_t>(dx.begin(), dx.begin() + static_cast<long>(n)), as<int8_t>(S.list("dx0")));
    EXPECT_EQ(std::vector<int8_t>(dx.begin() + static_cast<long>(n), dx.end()), as<int8_t>(S.list("dx1")));
    long norm = 0;
    for (int8_t x : dx) norm += x * x;
    EXPECT_EQ(std::to_string(norm), S.at("l2norm(2*x)^2"));
    // w1 = f d1 - g d0 (schoolbook), before symmetry breaking.
    std::vector<long> w(n, 0);
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) {
            const long v = f[i] * dx[n + j] - g[i] * dx[j];
            if (i + j < n) w[i + j] += v;
            else w[i + j - n] -= v;
        }
    EXPECT_EQ(w, S.list("w"));
    // The sign of the first non-zero coefficient decides whether w or -w is used, which leaves one
    // choice out of each pair of opposite vectors.
    long first = 0;
    for (long x : w) if (first == 0) first = x;
    EXPECT_EQ(S.at("symbreak"), first > 0 ? "1" : "-1");
    auto s1 = S.list("s1");
    for (size_t i = 0; i < n; i++) {
        const long hbit = static_cast<long>((h1[i / 64] >> (i % 64)) & 1);
        // This solves w1 = h1 - 2 s1 for s1, with w1 = w or -w. For hbit = 1 and w[i] = -5 it
        // gives (1 + 5) / 2 = 3 when first > 0, and (1 - 5) / 2 = -2 otherwise. w[i] has the
        // parity of hbit, so nothing is rounded.
        EXPECT_EQ(s1[i], (hbit - (first > 0 ? w[i] : -w[i])) / 2) << i;
    }
    // Replaying the two draws in their original order makes the complete signer reproduce the
    // reference signature byte for byte.
    ScriptedRng draws;
    draws.draws = {r1, r2};
    auto sig = comp_sign(logn, ScriptedRng::cb, &draws, std::vector<uint8_t>(msg.begin(), msg.end()), sk);
    EXPECT_EQ(hex(sig.data(), sig.size()), S.at("sig"));

    // Verification: decoded s1, fixed-point FFTs, rebuilt w0 and the Q-norm.
    std::vector<int16_t> ds1(n);
    ASSERT_TRUE(decode_signature(P, sig.data(), ds1.data()));
    EXPECT_EQ(ds1, as<int16_t>(V.list("s1")));
    std::vector<int16_t> w1(n);
    for (size_t i = 0; i < n; i++)
        w1[i] = static_cast<int16_t>(static_cast<int>((h1[i / 64] >> (i % 64)) & 1) - 2 * ds1[i]);
    std::vector<int32_t> ft1(n), fq00(n), fq01(n);
    for (size_t i = 0; i < n; i++) {
        // The shift is done on the unsigned value because shifting a negative signed number left
        // is undefined before C++20. The bit pattern is the same.
        ft1[i] = static_cast<int32_t>(static_cast<uint32_t>(w1[i]) << P.sh_t1);
        fq01[i] = static_cast<int32_t>(static_cast<uint32_t>(dq01[i]) << P.sh_q01);
        // The constant coefficient is kept out of the transform, and the reference lists fq00 in
        // that form. s0_divisors gets the complete dq00 instead.
        fq00[i] = (i == 0 || i == n / 2) ? 0 : static_cast<int32_t>(static_cast<uint32_t>(dq00[i]) << P.sh_q00);
    }
    fx_fft(ft1.data(), logn);
    fx_fft(fq00.data(), logn);
    fx_fft(fq01.data(), logn);
    EXPECT_EQ(ft1, as<int32_t>(V.list("ft1")));
    EXPECT_EQ(fq00, as<int32_t>(V.list("fq00")));
    EXPECT_EQ(fq01, as<int32_t>(V.list("fq01")));
    EXPECT_EQ(std::vector<int16_t>(dq00.begin(), dq00.begin() + static_cast<long>(n / 2)), as<int16_t>(V.list("q00")));
    // RebuildS0 from the divisors and the two transforms.
    std::vector<int32_t> work(n);
    std::vector<uint32_t> D(n / 2);
    ASSERT_TRUE(s0_divisors(P, dq00.data(), work.data(), D.data()));
    std::vector<int16_t> s0(n);
    // rebuild_s0 takes this buffer through a writable pointer, so it gets a copy and ft1 stays as
    // compared above.
    std::vector<int32_t> y(ft1);
    ASSERT_TRUE(rebuild_s0(P, D.data(), fq01.data(), y.data(), hb.data(), s0.data()));
    std::vector<int32_t> w0(n);
    // w0 = h0 - 2 s0. The reference calls it t0 in its Verify section; it is not the t0 of
    // signing.
    for (size_t i = 0; i < n; i++) w0[i] = static_cast<int32_t>((h0[i / 64] >> (i % 64)) & 1) - 2 * s0[i];
    EXPECT_EQ(w0, as<int32_t>(V.list("t0")));
    ASSERT_EQ(V.repeated_qnt.size(), 2u);
    // The Q-norm in both orders, for both primes: the reference's values.
    struct Src {
        const std::vector<int16_t> *q00, *q01, *w1;
    } src{&dq00, &dq01, &w1};
    // The norm code fetches each polynomial through a callback, in the order q00, q01, w1. The
    // lambdas capture nothing and reach the vectors through src, which must outlive both calls
    // below.
    const NormInputs in{&src, [](const void *c, int16_t *o) {
                            const auto *s = static_cast<const Src *>(c);
                            std::memcpy(o, s->q00->data(), 2 * s->q00->size());
                            return true;
                        },
                        [](const void *c, int16_t *o) {
                            const auto *s = static_cast<const Src *>(c);
                            std::memcpy(o, s->q01->data(), 2 * s->q01->size());
                            return true;
                        },
                        [](const void *c, int16_t *o) {
                            const auto *s = static_cast<const Src *>(c);
                            std::memcpy(o, s->w1->data(), 2 * s->w1->size());
                            return true;
                        }};
    // The first index is the prime, the second the variant: 0 keeps s0, 1 may consume it. The
    // keeping variant runs first, since s0 is copied afterwards and needed again for the second
    // prime.
    uint32_t T[2][2] = {};
    const ModP *primes[2] = {&MODP1, &MODP2};
    for (int k = 0; k < 2; k++) {
        std::vector<uint32_t> X(n), Y(n);
        ASSERT_TRUE(q_norm_keep_s0(P, *primes[k], in, s0.data(), hb.data(), X.data(), Y.data(), &T[k][0]));
        // s0 followed directly by X, as the consuming order needs.
        std::vector<uint32_t> area(n / 2 + 2 * n);
        std::memcpy(area.data(), s0.data(), 2 * n);
        // s0 takes n / 2 words, as two 16-bit values share one. For n = 512 it fills words 0..255,
        // X 256..767 and Y 768..1279. The area is built anew for each prime because the call may
        // overwrite it.
        ASSERT_TRUE(q_norm_last(P, *primes[k], in, reinterpret_cast<int16_t *>(area.data()), hb.data(),
                                area.data() + n / 2, area.data() + n / 2 + n, &T[k][1]));
        EXPECT_EQ(T[k][0], T[k][1]) << k;
    }
    const uint32_t T1 = T[0][0], T2 = T[1][0];
    EXPECT_EQ(std::to_string(T1), V.repeated_qnt[0]);
    EXPECT_EQ(std::to_string(T2), V.repeated_qnt[1]);
    EXPECT_TRUE(norm_accepts(P, T1, T2));
    // The verifier's value is n / 2 times the squared norm of the signer's sample, 256 times for n
    // = 512. T1 is a residue modulo the first prime, so the equality also needs that product to be
    // below the prime.
    EXPECT_EQ(T1, (n / 2) * static_cast<uint32_t>(norm));
    EXPECT_TRUE(comp_verify(logn, sig, std::vector<uint8_t>(msg.begin(), msg.end()), pk));
}

// The parameter is logn, and the generator turns it into a readable test name, so 9 runs as
// Hawk512 and 10 as Hawk1024.
INSTANTIATE_TEST_SUITE_P(Hawk, HawkIntermediate, ::testing::Values(9u, 10u),
                         [](const auto &i) { return i.param == 9 ? "Hawk512" : "Hawk1024"; });

}  // namespace
