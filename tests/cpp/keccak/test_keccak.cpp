// SHA-3 / SHAKE against digests from an independent implementation (CPython's
// hashlib), one-shot and fed in pieces of every size, squeezed in pieces too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/keccak/keccak.h"
#include "components/keccak/shake.h"
#include "tests/cpp/common/hex.h"
#include "tests/cpp/keccak/hashlib_kats.inc"

using kv::test::hex;

namespace {

// The byte pattern is part of the known answers: the table holds only lengths and digests, so
// changing the formula invalidates every entry. Values wrap modulo 256, for example index 36 gives
// 255 and index 37 gives 6.
std::vector<uint8_t> message(size_t len) {
    std::vector<uint8_t> m(len);
    for (size_t i = 0; i < len; i++) m[i] = static_cast<uint8_t>(i * 7 + 3);
    return m;
}

// Absorbs m in pieces of `step` bytes, squeezes outlen bytes in pieces of `ostep`.
std::string sponge(uint32_t rate, uint8_t ds, const std::vector<uint8_t> &m, size_t step, size_t outlen,
                   size_t ostep) {
    kv::keccak::Ctx c;
    kv::keccak::init(c, rate);
    // `step` and `ostep` must be non-zero or these loops never end. An empty message skips this
    // loop entirely.
    for (size_t i = 0; i < m.size(); i += step) kv::keccak::absorb(c, m.data() + i, std::min(step, m.size() - i));
    // An empty absorb with a null pointer must leave the state unchanged, whatever was absorbed
    // before.
    kv::keccak::absorb(c, nullptr, 0);
    kv::keccak::finalize(c, ds);
    std::vector<uint8_t> out(outlen);
    // The last piece is cut to fit: 32 bytes in steps of 5 are six pieces of 5 and one of 2.
    for (size_t i = 0; i < outlen; i += ostep) kv::keccak::squeeze(c, out.data() + i, std::min(ostep, outlen - i));
    return hex(out.data(), outlen);
}

}  // namespace

TEST(Keccak, OneShotMatchesHashlib) {
    for (const auto &k : kKeccakKats) {
        auto m = message(k.len);
        // The SHAKE outputs are longer than one block (168 and 136 bytes), so squeezing has to
        // permute again between blocks.
        uint8_t d32[32], d64[64], x200[200], x300[300];
        kv::keccak::sha3_256(d32, m.data(), m.size());
        kv::keccak::sha3_512(d64, m.data(), m.size());
        kv::keccak::shake128(x200, 200, m.data(), m.size());
        kv::keccak::shake256(x300, 300, m.data(), m.size());
        EXPECT_EQ(hex(d32, 32), k.sha3_256) << k.len;
        EXPECT_EQ(hex(d64, 64), k.sha3_512) << k.len;
        EXPECT_EQ(hex(x200, 200), k.shake128_200) << k.len;
        EXPECT_EQ(hex(x300, 300), k.shake256_300) << k.len;
    }
}

TEST(Keccak, PiecewiseAbsorbAndSqueeze) {
    // Includes sizes at or just below a rate: 71 for SHA3-512, 136 for SHA3-256 and SHAKE256, 167
    // for SHAKE128.
    const size_t steps[] = {1, 3, 7, 8, 13, 71, 136, 167, 1000};
    for (const auto &k : kKeccakKats) {
        auto m = message(k.len);
        for (size_t step : steps) {
            // 0x06 and 0x1F are the SHA-3 and SHAKE domain suffixes, each joined with the first
            // padding bit.
            EXPECT_EQ(sponge(kv::keccak::SHA3_256_RATE, 0x06, m, step, 32, 5), k.sha3_256);
            EXPECT_EQ(sponge(kv::keccak::SHA3_512_RATE, 0x06, m, step, 64, 64), k.sha3_512);
            EXPECT_EQ(sponge(kv::keccak::SHAKE128_RATE, 0x1F, m, step, 200, step), k.shake128_200);
            // Gives output steps from 1 to 17, never 0: step 136 gives 1 and step 1000 gives 15.
            EXPECT_EQ(sponge(kv::keccak::SHAKE256_RATE, 0x1F, m, step, 300, 1 + step % 17), k.shake256_300);
        }
    }
}

// The typed front end against the hashlib answers: pieces, chained calls,
// reset (a reused instance gives the fresh answer), and the block form for
// messages shorter than one block.
TEST(Keccak, TypedShakeMatchesHashlib) {
    for (const auto &k : kKeccakKats) {
        auto m = message(k.len);
        kv::keccak::Shake128 a;
        // Lengths below 3 make the first piece empty; length 10 splits into 3 and 7.
        a.absorb(nullptr, 0).absorb(m.data(), m.size() / 3).absorb(m.data() + m.size() / 3, m.size() - m.size() / 3);
        uint8_t x200[200];
        a.finalize().squeeze(x200, 1);
        // Must continue at the second output byte, not restart the stream.
        a.squeeze(x200 + 1, 199);
        EXPECT_EQ(hex(x200, 200), k.shake128_200) << k.len;
        kv::keccak::Shake256 b;
        b.absorb(m.data(), m.size()).finalize();
        uint8_t junk[7];
        // Leaves the instance partway through an output block, so `reset` has to clear the squeeze
        // position as well as the state.
        b.squeeze(junk, sizeof junk);
        b.reset();
        uint8_t x300[300];
        b.absorb(m.data(), m.size()).finalize().squeeze(x300, 300);
        EXPECT_EQ(hex(x300, 300), k.shake256_300) << k.len;
        if (m.size() < kv::keccak::SHAKE256_RATE) {
            kv::keccak::Shake256Blocks blk(m.data(), m.size());
            // Output comes in whole blocks, so the buffer takes 408 bytes although only 300 are
            // compared.
            uint8_t out[3 * kv::keccak::SHAKE256_RATE];
            blk.next_blocks(out, 3);
            EXPECT_EQ(hex(out, 300), k.shake256_300) << k.len;
        }
        if (m.size() < kv::keccak::SHAKE128_RATE) {
            kv::keccak::Shake128Blocks blk(m.data(), m.size());
            uint8_t out[2 * kv::keccak::SHAKE128_RATE];
            blk.next_blocks(out, 2);
            EXPECT_EQ(hex(out, 200), k.shake128_200) << k.len;
        }
    }
}
