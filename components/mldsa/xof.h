// SHAKE128 / SHAKE256 (FIPS 202 section 6.2) for the short seeds of ML-DSA's
// samplers: the seed (shorter than one block) is absorbed and padded at
// once, and output is taken a whole block per permutation, lanes stored
// little-endian without going through the byte-wise sponge.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/secure_zero.h"
#include "components/keccak/keccak.h"

namespace kv::mldsa {

template <uint32_t RATE>
class BlockXof {
public:
    static constexpr uint32_t BLOCK = RATE;

    // seed: len < RATE bytes.
    BlockXof(const uint8_t *seed, size_t len) {
        for (auto &lane : st_) lane = 0;
        for (size_t i = 0; i < len; i++) st_[i / 8] ^= uint64_t{seed[i]} << (8 * (i % 8));
        st_[len / 8] ^= uint64_t{0x1F} << (8 * (len % 8));
        st_[(RATE - 1) / 8] ^= uint64_t{0x80} << (8 * ((RATE - 1) % 8));
    }
    BlockXof(const BlockXof &) = delete;
    BlockXof &operator=(const BlockXof &) = delete;
    ~BlockXof() { secure_zero(st_, sizeof st_); }

    // Writes the next RATE bytes of output to out.
    void next_block(uint8_t *out) {
        keccak::f1600(st_);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, st_, RATE);
        } else {
            for (uint32_t i = 0; i < RATE; i++) out[i] = static_cast<uint8_t>(st_[i / 8] >> (8 * (i % 8)));
        }
    }
    void next_blocks(uint8_t *out, size_t n) {
        for (size_t i = 0; i < n; i++) next_block(out + i * RATE);
    }

private:
    uint64_t st_[25];
};

using Shake128Blocks = BlockXof<keccak::SHAKE128_RATE>;
using Shake256Blocks = BlockXof<keccak::SHAKE256_RATE>;

}  // namespace kv::mldsa
