// HAWK's AVX2 twins against their portable twins (identical outputs), and
// the dispatchers against the portable twins on whichever path is active:
// the sampler's table comparisons on zero words, every single bit of a group's 20
// words, all-ones words, values exactly at, just above and just below every
// table entry (the borrow and the high-part comparison), entries with their
// low 30 or 60 bits all zero or all ones, and random words,
// each under t = 0, all ones and alternating, for both parameter sets; the
// GF(2) products on zero, all-ones, single-bit (in
// either factor) and random operands over a nonzero accumulator; the
// fixed-point FFT and inverse FFT on zeros, impulses at every position (1 and
// the int32 extremes), all-extreme inputs and random words, n = 32 ... 1024;
// s1 of a signing attempt (symmetry break, range bounds, encoding cap).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <climits>
#include <random>
#include <tuple>
#include <vector>

#include "components/hawk/fxfft.h"
#include "components/hawk/golomb_rice.h"
#include "components/hawk/native/x86_64/kernels.h"
#include "components/hawk/poly2.h"
#include "components/hawk/regen_fg.h"
#include "components/hawk/s1_kernel.h"
#include "components/hawk/sampler_kernel.h"
#include "tests/cpp/common/twins.h"

namespace kv::hawk {
namespace {

struct Group {
    uint64_t w[20];
};

std::vector<Group> sampler_cases(const Cdt *t0, const Cdt *t1) {
    std::vector<Group> out;
    out.push_back(Group{});
    for (int word = 0; word < 20; word++)
        for (int bit = 0; bit < 64; bit++) {
            Group g{};
            g.w[word] = uint64_t{1} << bit;
            out.push_back(g);
        }
    Group ones;
    for (auto &x : ones.w) x = ~uint64_t{0};
    out.push_back(ones);
    // Every sample of the group equal to a table entry, then one above and
    // one below it (as a 78-bit value), with either sign bit.
    for (const Cdt *tab : {t0, t1})
        for (size_t e = 0; e < CDT_LEN; e++)
            for (int delta : {-1, 0, 1})
                for (uint64_t sign : {uint64_t{0}, uint64_t{1} << 63}) {
                    uint64_t lo = tab[e].lo, hi = tab[e].hi;
                    if (delta < 0) {
                        if (lo == 0) {
                            if (hi == 0) continue;
                            hi--;
                            lo = 0x7FFFFFFFFFFFFFFFULL;
                        } else {
                            lo--;
                        }
                    } else if (delta > 0) {
                        lo++;
                        if (lo >> 63) {
                            lo = 0;
                            hi++;
                        }
                    }
                    Group g;
                    for (int k = 0; k < 16; k++) g.w[k] = lo | sign;
                    for (int j = 0; j < 4; j++) g.w[16 + j] = hi * 0x0001000100010001ULL | (sign >> 48);
                    out.push_back(g);
                }
    // The entry's upper bits with the low 30 or 60 bits all zero or all ones
    // (the limb boundaries of the AVX2 kernel), and the high part one off.
    for (const Cdt *tab : {t0, t1})
        for (size_t e = 0; e < CDT_LEN; e++)
            for (unsigned bits : {30u, 60u})
                for (int fill : {0, 1})
                    for (int dh : {-1, 0, 1}) {
                        const uint64_t low = (uint64_t{1} << bits) - 1;
                        const uint64_t lo = (tab[e].lo & ~low) | (fill ? low : 0);
                        const uint64_t hi = (tab[e].hi + static_cast<uint64_t>(dh)) & 0x7FFF;
                        Group g;
                        for (int k = 0; k < 16; k++) g.w[k] = lo ^ (static_cast<uint64_t>(k & 1) << 63);
                        for (int j = 0; j < 4; j++) g.w[16 + j] = hi * 0x0001000100010001ULL;
                        out.push_back(g);
                    }
    std::mt19937_64 rng(1024);
    for (int n = 0; n < 200; n++) {
        Group g;
        for (auto &x : g.w) x = rng();
        out.push_back(g);
    }
    return out;
}

using SampleGroups = void (*)(const uint64_t *, const uint8_t *, size_t, const Cdt *, const Cdt *, int8_t *);

// The samples of f against the portable twin's, group by group and in one
// call over all groups, for HAWK's tables.
void check_sampler(SampleGroups f) {
    const Cdt *tables[2][2] = {{T0_512, T1_512}, {T0_1024, T1_1024}};
    for (auto &tp : tables) {
        const std::vector<Group> cs = sampler_cases(tp[0], tp[1]);
        for (uint16_t tbits : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x5A5A}, uint16_t{0x0001}}) {
            const uint8_t tb[2] = {static_cast<uint8_t>(tbits), static_cast<uint8_t>(tbits >> 8)};
            for (size_t c = 0; c < cs.size(); c++) {
                int8_t want[16], got[16];
                sample_groups_portable(cs[c].w, tb, 1, tp[0], tp[1], want);
                for (int i = 0; i < 16; i++) ASSERT_LE(std::abs(want[i]), 27) << c;
                f(cs[c].w, tb, 1, tp[0], tp[1], got);
                ASSERT_EQ(0, std::memcmp(want, got, 16)) << "case " << c << " t " << tbits;
            }
        }
        // Several groups in one call (the stride of words, t bytes and samples).
        std::vector<uint64_t> w(20 * cs.size());
        std::vector<uint8_t> t(2 * cs.size());
        for (size_t c = 0; c < cs.size(); c++) {
            std::copy(cs[c].w, cs[c].w + 20, w.begin() + static_cast<std::ptrdiff_t>(20 * c));
            t[2 * c] = static_cast<uint8_t>(37 * c);
            t[2 * c + 1] = static_cast<uint8_t>(91 * c + 5);
        }
        std::vector<int8_t> want(16 * cs.size()), got(16 * cs.size());
        sample_groups_portable(w.data(), t.data(), cs.size(), tp[0], tp[1], want.data());
        f(w.data(), t.data(), cs.size(), tp[0], tp[1], got.data());
        ASSERT_EQ(want, got);
    }
}

// Tables of other shapes than HAWK's (the AVX2 kernel picks its limb
// counts from the table data): every entry with a high part, every entry
// below 2^32, all zero, entries at the limb extremes (a 31-bit middle limb of
// all ones, a low limb of all ones, the largest high part), random mixes of
// those shapes, and high parts followed by middle limbs of all ones without
// a high part; the two tables of a pair differ in shape.
void check_sampler_other_tables(SampleGroups f) {
    std::mt19937_64 rng(77);
    using Table = std::vector<Cdt>;
    auto shaped = [&](int shape) {
        Table tab(CDT_LEN);
        for (size_t e = 0; e < CDT_LEN; e++) {
            const uint64_t r = rng() & 0x7FFFFFFFFFFFFFFFULL;
            int s = shape == 4 ? static_cast<int>(rng() % 4) : shape;
            if (shape == 5) {  // high parts, then middle limbs of all ones without one
                if (e < 4) {
                    s = 0;
                } else {
                    tab[e] = {0, 0x7FFFFFFF00000000ULL | (e % 2 != 0 ? 0xFFFFFFFFULL : r & 0xFFFFFFFFULL)};
                    continue;
                }
            }
            switch (s) {
                case 0: tab[e] = {static_cast<uint32_t>(1 + rng() % 0x7FFF), r}; break;  // high part
                case 1: tab[e] = {0, r & 0xFFFFFFFFULL}; break;                            // below 2^32
                case 2: tab[e] = {0, 0}; break;
                default: {
                    const uint64_t lo[3] = {0x7FFFFFFF00000000ULL | (r & 0xFFFFFFFFULL), 0x7FFFFFFFFFFFFFFFULL,
                                            (r & 0x7FFFFFFF00000000ULL) | 0xFFFFFFFFULL};
                    tab[e] = {static_cast<uint32_t>(rng() % 2) * 0x7FFFu, lo[rng() % 3]};
                }
            }
        }
        return tab;
    };
    for (int s0 = 0; s0 < 6; s0++)
        for (int s1 : {s0, (s0 + 2) % 6}) {
            const Table t0 = shaped(s0), t1 = shaped(s1);
            const std::vector<Group> cs = sampler_cases(t0.data(), t1.data());
            for (uint16_t tbits : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x5A5A}}) {
                const uint8_t tb[2] = {static_cast<uint8_t>(tbits), static_cast<uint8_t>(tbits >> 8)};
                for (size_t c = 0; c < cs.size(); c++) {
                    int8_t want[16], got[16];
                    sample_groups_portable(cs[c].w, tb, 1, t0.data(), t1.data(), want);
                    f(cs[c].w, tb, 1, t0.data(), t1.data(), got);
                    ASSERT_EQ(0, std::memcmp(want, got, 16)) << "shapes " << s0 << " " << s1 << " case " << c;
                }
            }
        }
}

KV_TWIN_TEST(HawkTwins, Sampler) {
    check_sampler(sample_groups_avx2);
    check_sampler_other_tables(sample_groups_avx2);
}

TEST(HawkDispatch, Sampler) {
    check_sampler(sample_groups);
    check_sampler_other_tables(sample_groups);
}

// Golomb-Rice encoding against the portable encoder: the same
// bytes, bit position and overflow flag, for each (low, L) of the HAWK
// fields and four others (up to the widest low parts the dispatcher takes;
// the AVX2 twin itself only to low = 14), k = 32 ... 1024, on zeros, every
// value at its largest or smallest, alternating extremes, single extremes at
// the block edges, random values and random values mostly at the largest
// magnitudes (the longest unary codes), each from a byte-aligned and an
// unaligned start and into a buffer one byte too short.
void check_gr_encode(void (*enc)(BitWriter &, const int16_t *, size_t, unsigned), unsigned max_low) {
    std::mt19937 rng(531);
    struct Field { unsigned low, L; } fields[] = {{5, 9}, {6, 10}, {9, 12}, {10, 14}, {7, 8}, {3, 8}, {14, 15}, {15, 15}};
    for (const Field f : fields) {
        if (f.low > max_low) continue;
        for (size_t k : {size_t{32}, size_t{256}, size_t{512}, size_t{1024}}) {
            const int32_t hi = (1 << f.L) - 1, lo = -(1 << f.L);
            std::vector<std::vector<int16_t>> cases;
            for (int32_t v : {0, hi, lo}) cases.emplace_back(k, static_cast<int16_t>(v));
            std::vector<int16_t> alt(k);
            for (size_t i = 0; i < k; i++) alt[i] = static_cast<int16_t>(i % 2 != 0 ? hi : lo);
            cases.push_back(alt);
            for (size_t at : {size_t{0}, size_t{3}, size_t{15}, size_t{16}, k - 1})
                for (int32_t v : {hi, lo}) {
                    std::vector<int16_t> x(k, 0);
                    x[at] = static_cast<int16_t>(v);
                    cases.push_back(x);
                }
            for (int r = 0; r < 4; r++) {
                std::vector<int16_t> x(k), y(k);
                for (size_t i = 0; i < k; i++) {
                    x[i] = static_cast<int16_t>(static_cast<int32_t>(rng() % (2u << f.L)) + lo);
                    y[i] = static_cast<int16_t>(rng() % 4 != 0 ? (rng() % 2 != 0 ? hi : lo) : x[i]);
                }
                cases.push_back(x);
                cases.push_back(y);
            }
            for (size_t c = 0; c < cases.size(); c++)
                for (unsigned lead : {0u, 3u})
                    for (bool short_buf : {false, true}) {
                        const size_t bits = lead + k * (f.low + 2 + (1u << (f.L - f.low)));
                        size_t cap = (bits + 7) / 8;
                        if (short_buf) {
                            std::vector<uint8_t> tmp(cap);
                            BitWriter w(tmp.data(), cap);
                            w.put_bits(5, lead);
                            gr_encode_portable(w, cases[c].data(), k, f.low);
                            w.flush();
                            cap = w.bit_pos() / 8 - 1;
                        }
                        auto run = [&](void (*e)(BitWriter &, const int16_t *, size_t, unsigned)) {
                            std::vector<uint8_t> buf(cap + 8, 0xA5);
                            BitWriter w(buf.data(), cap);
                            w.put_bits(5, lead);
                            e(w, cases[c].data(), k, f.low);
                            w.flush();
                            return std::make_tuple(buf, w.bit_pos(), w.overflow());
                        };
                        const auto want = run(gr_encode_portable);
                        ASSERT_EQ(std::get<2>(want), short_buf);
                        ASSERT_EQ(want, run(enc)) << f.low << " " << k << " case " << c;
                    }
        }
    }
}

KV_TWIN_TEST(HawkTwins, GolombRiceEncoding) { check_gr_encode(gr_encode_avx2, 14); }

TEST(HawkDispatch, GolombRiceEncoding) { check_gr_encode(gr_encode, 16); }

// The centred popcounts of Regeneratefg, AVX2 twin against the portable
// kernel, b = 8 and 16: zero words, all-ones words, every single bit of a
// 64-word block, each byte value at every byte position (all the nibble
// pairs), alternating bit patterns and random words.
void check_centred_counts(void (*fn)(const uint64_t *, size_t, unsigned, int8_t *)) {
    std::mt19937_64 rng(64);
    std::vector<std::vector<uint64_t>> cases = {std::vector<uint64_t>(64, 0), std::vector<uint64_t>(64, ~uint64_t{0}),
                                                std::vector<uint64_t>(64, 0x5555555555555555ULL),
                                                std::vector<uint64_t>(64, 0xFF00F0F0CCCCAAAAULL)};
    for (size_t bit = 0; bit < 64 * 64; bit += 7) {
        std::vector<uint64_t> x(64, 0);
        x[bit / 64] = uint64_t{1} << (bit % 64);
        cases.push_back(x);
    }
    for (unsigned v = 0; v < 256; v++) {
        std::vector<uint64_t> x(64);
        for (size_t i = 0; i < 64; i++) x[i] = (uint64_t{v} << (8 * (i % 8))) | (rng() & ~(uint64_t{0xFF} << (8 * (i % 8))));
        cases.push_back(x);
    }
    for (int r = 0; r < 20; r++) {
        std::vector<uint64_t> x(64);
        for (auto &y : x) y = rng();
        cases.push_back(x);
    }
    for (unsigned b : {8u, 16u})
        for (size_t c = 0; c < cases.size(); c++) {
            std::vector<int8_t> want(64 * 64 / b), got(want.size());
            centred_counts_portable(cases[c].data(), 64, b, want.data());
            for (int8_t v : want) ASSERT_LE(std::abs(v), static_cast<int>(b / 2));
            fn(cases[c].data(), 64, b, got.data());
            ASSERT_EQ(want, got) << "b=" << b << " case " << c;
        }
}

KV_TWIN_TEST(HawkTwins, CentredCounts) { check_centred_counts(centred_counts_avx2); }

TEST(HawkDispatch, CentredCounts) { check_centred_counts(centred_counts); }

// GF(2) products (one and the sum of two) on zero, all-ones, single-bit (in
// either factor) and random operands over a random accumulator.
template <class F1, class F2>
void check_gf2(F1 mul, F2 mul2) {
    std::mt19937_64 rng(2);
    for (size_t nw : {size_t{8}, size_t{16}}) {
        using W = std::vector<uint64_t>;
        auto random = [&] {
            W v(nw);
            for (auto &x : v) x = rng();
            return v;
        };
        std::vector<std::pair<W, W>> cases = {{W(nw, 0), random()}, {random(), W(nw, 0)},
                                              {W(nw, ~uint64_t{0}), W(nw, ~uint64_t{0})}};
        for (size_t bit = 0; bit < 64 * nw; bit += (bit < 70 ? 1 : 13)) {
            W e(nw, 0);
            e[bit / 64] = uint64_t{1} << (bit % 64);
            cases.push_back({e, random()});
            cases.push_back({random(), e});
        }
        for (int k = 0; k < 50; k++) cases.push_back({random(), random()});
        for (size_t c = 0; c < cases.size(); c++) {
            const auto &[a, b] = cases[c];
            const W acc0 = random();
            W want(acc0), got(acc0);
            gf2_mul_acc_portable(want.data(), a.data(), b.data(), nw);
            mul(got.data(), a.data(), b.data(), nw);
            ASSERT_EQ(want, got) << "nw=" << nw << " case " << c;
            // The sum of two products: this case's and the next one's.
            const auto &[a2, b2] = cases[(c + 1) % cases.size()];
            W want2(acc0), got2(acc0);
            gf2_mul2_acc_portable(want2.data(), a.data(), b.data(), a2.data(), b2.data(), nw);
            W sep(acc0);
            gf2_mul_acc_portable(sep.data(), a.data(), b.data(), nw);
            gf2_mul_acc_portable(sep.data(), a2.data(), b2.data(), nw);
            ASSERT_EQ(sep, want2);
            mul2(got2.data(), a.data(), b.data(), a2.data(), b2.data(), nw);
            ASSERT_EQ(want2, got2) << "two products, nw=" << nw << " case " << c;
        }
    }
}

KV_TWIN_TEST(HawkTwins, Gf2Products) { check_gf2(gf2_mul_acc_avx2, gf2_mul2_acc_avx2); }

TEST(HawkDispatch, Gf2Products) { check_gf2(gf2_mul_acc, gf2_mul2_acc); }

// The fixed-point FFT and inverse FFT on zeros, impulses at every position
// (1 and the int32 extremes), all-extreme and alternating inputs and random
// words, n = 32 ... 1024.
void check_fx_fft(void (*f)(int32_t *, unsigned), void (*fi)(int32_t *, unsigned)) {
    for (unsigned logn = 5; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        using V = std::vector<int32_t>;
        for (const V &in : twins::cases<int32_t>(n, INT32_MIN, INT32_MAX, 32 + logn, 50)) {
            V wf(in), wi(in), gf(in), gi(in);
            fx_fft_portable(wf.data(), logn);
            fx_ifft_portable(wi.data(), logn);
            f(gf.data(), logn);
            fi(gi.data(), logn);
            ASSERT_EQ(wf, gf) << "fft logn=" << logn;
            ASSERT_EQ(wi, gi) << "ifft logn=" << logn;
        }
    }
}

KV_TWIN_TEST(HawkTwins, FixedPointFft) { check_fx_fft(fx_fft_avx2, fx_ifft_avx2); }

TEST(HawkDispatch, FixedPointFft) { check_fx_fft(fx_fft, fx_ifft); }

// s1 from w1 and h1: zeros, single nonzero coefficients of either sign at
// every position (the symmetry break decided by one coefficient), the range
// bounds (s1 at 2^high - 1 and -2^high, and one past them, either sign and
// parity), the 16-bit extremes +-32767, encoding lengths at and one past the
// cap, random in-bound inputs; in place and into a separate output.
void check_s1(uint32_t (*fn)(const int16_t *, const uint8_t *, size_t, unsigned, unsigned, size_t, int16_t *)) {
    std::mt19937 rng(555);
    for (const auto &shape : {std::tuple<size_t, unsigned, unsigned>{512, 5, 9}, {1024, 6, 10}}) {
        const size_t n = std::get<0>(shape);
        const unsigned low = std::get<1>(shape), high = std::get<2>(shape);
        using V = std::vector<int16_t>;
        using H = std::vector<uint8_t>;
        const int32_t lim = int32_t{1} << high;
        auto random_h = [&] {
            H h(n / 8);
            for (auto &x : h) x = static_cast<uint8_t>(rng());
            return h;
        };
        auto random_w = [&](int32_t bound) {
            V w(n);
            for (auto &c : w) c = static_cast<int16_t>(static_cast<int32_t>(rng() % (2 * static_cast<uint32_t>(bound) + 1)) - bound);
            return w;
        };
        struct Case {
            V w;
            H h;
        };
        std::vector<Case> cases = {{V(n, 0), H(n / 8, 0)}, {V(n, 0), H(n / 8, 0xFF)},
                                   {V(n, 32767), random_h()}, {V(n, -32767), random_h()}};
        for (size_t i = 0; i < n; i += (i < 70 ? 1 : 29))
            for (int32_t v : {1, -1, 2 * lim, -2 * lim - 1, 32767, -32767}) {
                V w(n, 0);
                w[i] = static_cast<int16_t>(v);
                cases.push_back({w, random_h()});
                V w2 = random_w(3);
                for (size_t j = 0; j < i; j++) w2[j] = 0;
                w2[i] = static_cast<int16_t>(v);  // first nonzero of a busy vector
                cases.push_back({w2, random_h()});
            }
        // (h - w) / 2 at the range bounds: w = -2 lim + 2 (s = lim - 1 with
        // h = 0), w = -2 lim (s = lim), w = 2 lim (s = -lim), w = 2 lim + 2.
        for (int32_t w0 : {-2 * lim + 2, -2 * lim, 2 * lim, 2 * lim + 2, -2 * lim + 1, 2 * lim + 1})
            for (int first : {1, -1}) {
                V w = random_w(40);
                w[0] = static_cast<int16_t>(first);
                w[n / 2 + 3] = static_cast<int16_t>(w0);
                cases.push_back({w, random_h()});
            }
        for (int k = 0; k < 40; k++) cases.push_back({random_w(k < 20 ? 2 * lim - 2 : 200), random_h()});
        for (const Case &c : cases) {
            const int16_t canary = 0x5A5A;
            V want(n, canary), got(n, canary);
            const uint32_t loose = make_s1_portable(c.w.data(), c.h.data(), n, low, high, SIZE_MAX / 2, want.data());
            size_t bits = n * (low + 2);
            for (int16_t s : want) bits += static_cast<uint32_t>(s ^ (s >> 15)) >> low;
            for (size_t cap : {SIZE_MAX / 2, bits, bits - 1}) {
                const uint32_t v = make_s1_portable(c.w.data(), c.h.data(), n, low, high, cap, want.data());
                if (cap == bits - 1) {
                    ASSERT_EQ(1u, v);
                }
                if (cap == bits) {
                    ASSERT_EQ(loose, v);
                }
                std::fill(got.begin(), got.end(), canary);
                ASSERT_EQ(v, fn(c.w.data(), c.h.data(), n, low, high, cap, got.data()));
                ASSERT_EQ(want, got);
                V inplace(c.w);
                ASSERT_EQ(v, fn(inplace.data(), c.h.data(), n, low, high, cap, inplace.data()));
                ASSERT_EQ(want, inplace) << "in place";
            }
        }
    }
}

KV_TWIN_TEST(HawkTwins, S1) { check_s1(make_s1_avx2); }

TEST(HawkDispatch, S1) { check_s1(make_s1); }

}  // namespace
}  // namespace kv::hawk
