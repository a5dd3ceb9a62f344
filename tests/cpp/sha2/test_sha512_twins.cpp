// The x86-64 SHA-512 compression kernels against the portable compression
// function (bit-identical chaining values): the assembly form through
// compress_avx2 and the intrinsics form, on zero blocks, single set bits in
// the message and in the chaining value, all-ones inputs and random ones,
// for every block count around the pairing (odd counts end on the single
// block path) and at unaligned addresses; then the streaming interface on
// whichever path is active against the portable function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "components/sha2/compress.h"
#include "components/sha2/native/x86_64/kernels.h"
#include "components/sha2/sha512.h"

namespace kv::sha2 {
namespace {

using Compress = void (*)(uint64_t *, const uint8_t *, size_t);

// One input: a chaining value and nblocks blocks.
struct Input {
    uint64_t h[8];
    std::vector<uint8_t> msg;
};

// Every kind of input for nblocks blocks: zeros, each single message bit
// (in the first and last block), each single chaining-value bit, all ones,
// random.
template <class F>
void for_each_input(size_t nblocks, F &&f) {
    Input in;
    in.msg.assign(128 * nblocks, 0);
    std::memset(in.h, 0, sizeof in.h);
    f(in);
    const size_t bits = 128 * 8;
    for (size_t blk : {size_t{0}, nblocks - 1}) {
        if (nblocks == 0) break;
        for (size_t bit = 0; bit < bits; bit++) {
            std::fill(in.msg.begin(), in.msg.end(), 0);
            in.msg[128 * blk + bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
            f(in);
        }
    }
    std::fill(in.msg.begin(), in.msg.end(), 0);
    for (int bit = 0; bit < 512; bit++) {
        std::memset(in.h, 0, sizeof in.h);
        in.h[bit / 64] = uint64_t{1} << (bit % 64);
        f(in);
    }
    std::fill(in.msg.begin(), in.msg.end(), 0xFF);
    std::memset(in.h, 0xFF, sizeof in.h);
    f(in);
    std::mt19937_64 rng(512 + nblocks);
    for (int n = 0; n < 40; n++) {
        for (auto &w : in.h) w = rng();
        for (auto &b : in.msg) b = static_cast<uint8_t>(rng());
        f(in);
    }
}

// Unused where no vector kernels are built (the portable path alone).
[[maybe_unused]] void expect_twin(Compress kernel, const char *name) {
    for (size_t nblocks : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17}) {
        for_each_input(nblocks, [&](const Input &in) {
            // At an odd address, with a guard byte after the input.
            std::vector<uint8_t> buf(in.msg.size() + 2, 0xA5);
            std::copy(in.msg.begin(), in.msg.end(), buf.begin() + 1);
            uint64_t want[8], got[8];
            std::memcpy(want, in.h, sizeof want);
            std::memcpy(got, in.h, sizeof got);
            compress_portable(want, in.msg.data(), nblocks);
            kernel(got, buf.data() + 1, nblocks);
            ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << name << ", " << nblocks << " blocks";
            ASSERT_TRUE(std::equal(in.msg.begin(), in.msg.end(), buf.begin() + 1)) << name << " wrote its input";
        });
    }
}

#if KV_HAVE_AVX2_KERNELS
TEST(Sha512Twins, Avx2MatchesPortable) {
    if (!cpu::avx2_detected()) GTEST_SKIP() << "no AVX2/BMI2 on this processor";
    expect_twin(compress_avx2, "compress_avx2");
}

TEST(Sha512Twins, Avx2IntrinsicsMatchesPortable) {
    if (!cpu::avx2_detected()) GTEST_SKIP() << "no AVX2/BMI2 on this processor";
    expect_twin(compress_avx2_intrinsics, "compress_avx2_intrinsics");
}
#endif

// The streaming interface on the active path, fed in pieces that cross the
// pair boundaries in every way, against the portable function fed whole.
TEST(Sha512Twins, StreamingMatchesPortableCompression) {
    std::mt19937_64 rng(2);
    std::vector<uint8_t> msg(128 * 11 + 77);
    for (auto &b : msg) b = static_cast<uint8_t>(rng());
    for (size_t len : {size_t{0}, size_t{111}, size_t{112}, size_t{256}, size_t{383}, size_t{512}, msg.size()}) {
        // Reference: portable compression with the padding written out.
        std::vector<uint8_t> padded(msg.begin(), msg.begin() + static_cast<std::ptrdiff_t>(len));
        padded.push_back(0x80);
        while (padded.size() % 128 != 112) padded.push_back(0);
        for (int i = 0; i < 8; i++) padded.push_back(0);
        for (int i = 7; i >= 0; i--) padded.push_back(static_cast<uint8_t>((uint64_t{len} * 8) >> (8 * i)));
        uint64_t h[8];
        std::memcpy(h, kInitialHash, sizeof h);
        compress_portable(h, padded.data(), padded.size() / 128);
        uint8_t want[64];
        for (int i = 0; i < 64; i++) want[i] = static_cast<uint8_t>(h[i / 8] >> (56 - 8 * (i % 8)));

        for (size_t piece : {size_t{1}, size_t{127}, size_t{200}, size_t{1000}}) {
            SHA512_CTX ctx;
            SHA512_Init(&ctx);
            for (size_t off = 0; off < len; off += piece) {
                SHA512_Update(&ctx, msg.data() + off, piece < len - off ? piece : len - off);
            }
            uint8_t got[64];
            SHA512_Final(got, &ctx);
            ASSERT_EQ(0, std::memcmp(want, got, 64)) << "length " << len << ", pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace kv::sha2
