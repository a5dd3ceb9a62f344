// The x86-64 Keccak twins against their portable twins (bit-identical
// results): the BMI2 single permutation and the AVX2 four-way permutation on
// zero, single-bit, all-ones and random states; the BMI2 block absorption on
// zero, all-ones and random states with zero, all-ones, one-hot and random
// messages of lengths around the block size; the AVX2 lane output of zero,
// all-ones, one-hot and random states; and the four-stream SHAKE front ends
// against four single streams on whichever path is active.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "components/keccak/keccak.h"
#include "components/keccak/keccak4.h"
#include "components/keccak/native/x86_64/kernels.h"
#include "tests/cpp/common/twins.h"

namespace kv::keccak {
namespace {

// The states each twin test runs: zero, every single bit set alone, all ones, random.
template <class F>
void for_each_state(F &&f) {
    uint64_t st[25] = {};
    f(st);
    for (int bit = 0; bit < 1600; bit++) {
        std::memset(st, 0, sizeof st);
        st[bit / 64] = uint64_t{1} << (bit % 64);
        f(st);
    }
    std::memset(st, 0xFF, sizeof st);
    f(st);
    std::mt19937_64 rng(1600);
    for (int n = 0; n < 200; n++) {
        for (auto &w : st) w = rng();
        f(st);
    }
}

KV_TWIN_TEST(KeccakTwins, Bmi2Permutation) {
    for_each_state([](const uint64_t in[25]) {
        uint64_t a[25], b[25];
        std::memcpy(a, in, sizeof a);
        std::memcpy(b, in, sizeof b);
        f1600_portable(a);
        f1600_bmi2(b);
        ASSERT_EQ(0, std::memcmp(a, b, sizeof a));
    });
}

KV_TWIN_TEST(KeccakTwins, Bmi2BlockAbsorption) {
    std::mt19937_64 rng(136);
    const size_t size = 8 * 168 + 7;
    // Messages: zeros, all ones, a one-hot byte in the first, the middle and
    // the last block, random.
    std::vector<std::vector<uint8_t>> msgs = {std::vector<uint8_t>(size, 0), std::vector<uint8_t>(size, 0xFF)};
    for (size_t at : {size_t{5}, size_t{4 * 168 + 1}, size - 1}) {
        msgs.emplace_back(size, 0);
        msgs.back()[at] = 0x80;
    }
    msgs.emplace_back(size);
    for (auto &b : msgs.back()) b = static_cast<uint8_t>(rng());
    for (uint32_t rate : {SHAKE128_RATE, SHAKE256_RATE, SHA3_512_RATE, uint32_t{104}}) {
        std::vector<size_t> lengths = {0, 1, rate - 1, rate, rate + 1, 2 * rate, 5 * rate + 3};
        for (int n = 0; n < 10; n++) lengths.push_back(rng() % size);
        // From a zero, an all-ones and a random state, and from an offset
        // input (no alignment assumed).
        for (size_t m = 0; m < msgs.size(); m++) {
            for (size_t len : lengths) {
                for (size_t off : {size_t{0}, size_t{3}}) {
                    if (off + len > size) continue;
                    for (int start = 0; start < 3; start++) {
                        uint64_t a[25], b[25];
                        for (auto &w : a) w = start == 0 ? 0 : start == 1 ? ~uint64_t{0} : rng();
                        std::memcpy(b, a, sizeof a);
                        const size_t took_a = absorb_blocks_portable(a, msgs[m].data() + off, len, rate);
                        const size_t took_b = absorb_blocks_bmi2(b, msgs[m].data() + off, len, rate);
                        // The served rates take every whole block; others take nothing.
                        const size_t want = rate == 104 ? 0 : len - len % rate;
                        EXPECT_EQ(want, took_a) << "rate " << rate << " len " << len;
                        EXPECT_EQ(want, took_b) << "rate " << rate << " len " << len;
                        ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << "rate " << rate << " len " << len << " off "
                                                                  << off << " message " << m << " state " << start;
                    }
                }
            }
        }
    }
}

KV_TWIN_TEST(KeccakTwins, Avx2LaneOutput) {
    // States: zero, all ones, one-hot in the first and the last lane of each
    // state, random.
    std::vector<State4> states(5);  // all zero
    for (auto &l : states[1].lane) l[0] = l[1] = l[2] = l[3] = ~uint64_t{0};
    for (int k = 0; k < 4; k++) states[2].lane[0][k] = uint64_t{1} << (17 * k);
    for (int k = 0; k < 4; k++) states[3].lane[24][k] = uint64_t{1} << (63 - 5 * k);
    std::mt19937_64 rng(25);
    for (auto &l : states[4].lane)
        for (auto &w : l) w = rng();
    for (size_t c = 0; c < states.size(); c++) {
        const State4 &s = states[c];
        // Every lane count (whole groups of four and the rest), at an offset
        // that leaves the outputs unaligned; bytes past the n lanes stay
        // untouched.
        for (unsigned n = 0; n <= 25; n++) {
            uint8_t a[4][8 + 200 + 8], b[4][8 + 200 + 8];
            std::memset(a, 0xEE, sizeof a);
            std::memset(b, 0xEE, sizeof b);
            uint8_t *pa[4] = {a[0], a[1], a[2], a[3]}, *pb[4] = {b[0], b[1], b[2], b[3]};
            store_lanes4_portable(s, pa, 3, n);
            store_lanes4_avx2(s, pb, 3, n);
            ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << "state " << c << " n " << n;
            for (int k = 0; k < 4; k++) {
                EXPECT_EQ(0xEE, a[k][3 + 8 * n]) << "n " << n;
                if (n > 0) {
                    EXPECT_EQ(static_cast<uint8_t>(s.lane[n - 1][k] >> 56), a[k][3 + 8 * n - 1]) << "n " << n;
                }
            }
        }
    }
}

KV_TWIN_TEST(KeccakTwins, Avx2FourWay) {
    // The dispatching entry and both rotation plans, whichever this processor
    // would choose. Stream k gets the state rotated by k lanes and complemented
    // for odd k, so the four lanes of every register differ.
    const struct {
        const char *name;
        void (*fn)(State4 &);
    } kernels[] = {{"f1600x4_avx2", f1600x4_avx2},
                   {"f1600x4_avx2_shifts", f1600x4_avx2_shifts},
                   {"f1600x4_avx2_muls", f1600x4_avx2_muls}};
    for (const auto &kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        for_each_state([&](const uint64_t in[25]) {
            State4 a, b;
            for (int i = 0; i < 25; i++)
                for (int k = 0; k < 4; k++) a.lane[i][k] = in[(i + k) % 25] ^ (k & 1 ? ~uint64_t{0} : 0);
            b = a;
            f1600x4_portable(a);
            kernel.fn(b);
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a));
        });
    }
}

TEST(KeccakFourWay, FourStreamsMatchSingleStreams) {
    // Seeds of different lengths below one block, four different seeds each;
    // several blocks squeezed, compared with the byte-wise sponge.
    for (size_t len : {size_t{0}, size_t{1}, size_t{34}, size_t{66}, size_t{135}}) {
        uint8_t seeds[4][136];
        for (int k = 0; k < 4; k++)
            for (size_t i = 0; i < len; i++) seeds[k][i] = static_cast<uint8_t>(31 * k + 7 * i + len);
        const uint8_t *sp[4] = {seeds[0], seeds[1], seeds[2], seeds[3]};
        Shake256Blocks4 x(sp, len);
        uint8_t got[4][3 * SHAKE256_RATE];
        for (int blk = 0; blk < 3; blk++) {
            uint8_t *out[4] = {got[0] + blk * SHAKE256_RATE, got[1] + blk * SHAKE256_RATE,
                               got[2] + blk * SHAKE256_RATE, got[3] + blk * SHAKE256_RATE};
            x.next_block(out);
        }
        for (int k = 0; k < 4; k++) {
            uint8_t want[3 * SHAKE256_RATE];
            shake256(want, sizeof want, seeds[k], len);
            EXPECT_EQ(0, std::memcmp(want, got[k], sizeof want)) << "len " << len << " stream " << k;
        }
        if (len < SHAKE128_RATE) {
            Shake128Blocks4 y(sp, len);
            uint8_t got128[4][SHAKE128_RATE];
            uint8_t *out[4] = {got128[0], got128[1], got128[2], got128[3]};
            y.next_block(out);
            for (int k = 0; k < 4; k++) {
                uint8_t want[SHAKE128_RATE];
                shake128(want, sizeof want, seeds[k], len);
                EXPECT_EQ(0, std::memcmp(want, got128[k], sizeof want)) << "len " << len << " stream " << k;
            }
        }
    }
}

TEST(KeccakFourWay, SeveralBlocksAtOnceMatchOneAtATime) {
    const uint8_t seeds[4][66] = {{1}, {2, 3}, {4, 5, 6}, {7, 8, 9, 10}};
    const uint8_t *sp[4] = {seeds[0], seeds[1], seeds[2], seeds[3]};
    for (size_t n : {size_t{0}, size_t{1}, size_t{5}}) {
        Shake128Blocks4 one(sp, 34), many(sp, 34);
        uint8_t a[4][6 * SHAKE128_RATE] = {}, b[4][6 * SHAKE128_RATE] = {};
        // n blocks at once, then one more: the stream goes on where it stopped.
        uint8_t *pb[4] = {b[0], b[1], b[2], b[3]};
        many.next_blocks(pb, n);
        uint8_t *pb_next[4] = {b[0] + n * SHAKE128_RATE, b[1] + n * SHAKE128_RATE, b[2] + n * SHAKE128_RATE,
                               b[3] + n * SHAKE128_RATE};
        many.next_block(pb_next);
        for (size_t blk = 0; blk <= n; blk++) {
            uint8_t *pa[4] = {a[0] + blk * SHAKE128_RATE, a[1] + blk * SHAKE128_RATE, a[2] + blk * SHAKE128_RATE,
                              a[3] + blk * SHAKE128_RATE};
            one.next_block(pa);
        }
        EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << "n " << n;
        for (int k = 0; k < 4; k++) {
            uint8_t want[6 * SHAKE128_RATE];
            shake128(want, (n + 1) * SHAKE128_RATE, seeds[k], 34);
            EXPECT_EQ(0, std::memcmp(want, b[k], (n + 1) * SHAKE128_RATE)) << "n " << n << " stream " << k;
        }
    }
}

// Words read in place (squeeze_view, squeeze_skip) against the copied
// stream (squeeze_words), in steps of several sizes (one word, the sampler's
// five, a whole block, as many as the block holds) mixed with copies, across
// several blocks.
TEST(KeccakFourWay, InPlaceSqueezeMatchesCopies) {
    const uint8_t seed[40] = {9, 8, 7};
    struct Step { size_t nw; bool copy; };
    const std::vector<std::vector<Step>> plans = {
        {{1, false}}, {{5, false}}, {{17, false}}, {{0, false}}, {{5, false}, {3, true}}, {{2, true}, {0, false}}};
    for (const auto &plan : plans) {
        Shake256x4 ref, x;
        for (Shake256x4 *s : {&ref, &x}) {
            s->absorb_common(seed, sizeof seed);
            s->finalize();
        }
        std::vector<uint64_t> want(4 * 100), got;
        ref.squeeze_words(want.data(), 100);
        for (size_t p = 0; got.size() < want.size(); p++) {
            const Step st = plan[p % plan.size()];
            size_t avail = 0;
            if (st.copy) {
                const size_t nw = std::min(st.nw, (want.size() - got.size()) / 4);
                std::vector<uint64_t> buf(4 * nw);
                x.squeeze_words(buf.data(), nw);
                got.insert(got.end(), buf.begin(), buf.end());
                continue;
            }
            const uint64_t *w = x.squeeze_view(&avail);
            ASSERT_GE(avail, 1u);
            ASSERT_LE(avail, size_t{SHAKE256_RATE / 8});
            size_t nw = st.nw == 0 ? avail : std::min(st.nw, avail);  // 0: all the block holds
            nw = std::min(nw, (want.size() - got.size()) / 4);
            got.insert(got.end(), w, w + 4 * nw);
            x.squeeze_skip(nw);
        }
        EXPECT_EQ(want, got) << "plan of " << plan.size() << " steps, first " << plan[0].nw;
    }
}

TEST(KeccakFourWay, FourDifferentInputsMatchSingleStreams) {
    // Four different inputs of one length (around and over the block size,
    // and random), absorbed in uneven pieces after a short common prefix.
    std::mt19937_64 rng(4);
    std::vector<size_t> lengths = {0, 1, 7, 8, 135, 136, 137, 2 * 136 + 5, 700};
    for (int n = 0; n < 8; n++) lengths.push_back(rng() % 1000);
    for (size_t len : lengths) {
        std::vector<uint8_t> msg[4];
        for (auto &m : msg) {
            m.resize(len);
            for (auto &b : m) b = static_cast<uint8_t>(rng());
        }
        const uint8_t prefix[3] = {0xA5, 0x5A, 0x00};
        Shake256x4 x;
        x.absorb_common(prefix, sizeof prefix);
        for (size_t done = 0; done < len;) {
            const size_t take = std::min<size_t>(len - done, 1 + rng() % 300);
            const uint8_t *const each[4] = {msg[0].data() + done, msg[1].data() + done, msg[2].data() + done,
                                            msg[3].data() + done};
            x.absorb_each(each, take);
            done += take;
        }
        x.finalize();
        constexpr size_t NW = 40;
        uint64_t w[4 * NW];
        x.squeeze_words(w, NW);
        for (unsigned k = 0; k < 4; k++) {
            std::vector<uint8_t> in(prefix, prefix + sizeof prefix);
            in.insert(in.end(), msg[k].begin(), msg[k].end());
            uint8_t out[8 * NW];
            shake256(out, sizeof out, in.data(), in.size());
            for (size_t i = 0; i < NW; i++) {
                uint64_t v = 0;
                for (int b = 7; b >= 0; b--) v = (v << 8) | out[8 * i + static_cast<size_t>(b)];
                ASSERT_EQ(w[4 * i + k], v) << "len " << len << " stream " << k << " word " << i;
            }
        }
    }
}

TEST(KeccakFourWay, FourWordStreamsMatchSingleStreams) {
    // A common prefix then one byte per stream, total lengths on both sides of
    // the block boundary (135, 136, 137) and over two blocks; squeezed in
    // uneven word counts across several blocks.
    for (size_t common : {size_t{0}, size_t{3}, size_t{134}, size_t{135}, size_t{136}, size_t{147}, size_t{300}}) {
        std::vector<uint8_t> pre(common);
        for (size_t i = 0; i < common; i++) pre[i] = static_cast<uint8_t>(13 * i + common);
        Shake256x4 x;
        x.absorb_common(pre.data(), common / 2);
        x.absorb_common(pre.data() + common / 2, common - common / 2);
        const uint8_t tail[4] = {0, 1, 2, 0xFF};
        const uint8_t *const each[4] = {tail, tail + 1, tail + 2, tail + 3};
        x.absorb_each(each, 1);
        x.finalize();
        constexpr size_t NW = 1 + 16 + 17 + 20;
        std::vector<uint64_t> w(4 * NW);
        x.squeeze_words(w.data(), 1);
        x.squeeze_words(w.data() + 4, 16);
        x.squeeze_words(w.data() + 4 * 17, 17);
        x.squeeze_words(w.data() + 4 * 34, 20);
        for (unsigned k = 0; k < 4; k++) {
            std::vector<uint8_t> in(pre);
            in.push_back(tail[k]);
            uint8_t out[8 * NW];
            shake256(out, sizeof out, in.data(), in.size());
            for (size_t i = 0; i < NW; i++) {
                uint64_t v = 0;
                for (int b = 7; b >= 0; b--) v = (v << 8) | out[8 * i + static_cast<size_t>(b)];
                ASSERT_EQ(w[4 * i + k], v) << "common " << common << " stream " << k << " word " << i;
            }
        }
    }
}

}  // namespace
}  // namespace kv::keccak
