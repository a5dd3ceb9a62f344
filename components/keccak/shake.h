// Typed SHAKE128 / SHAKE256 (FIPS 202 section 6.2) over the sponge of
// keccak.h: the kind fixes the rate and the domain byte (0x1F), so a caller
// cannot pair them wrongly, and every instance wipes its state when it goes
// out of scope. Two forms:
//   Shake128 / Shake256: absorb any number of pieces, finalize, squeeze any
//     number of pieces (one continuous output stream);
//   Shake128Blocks / Shake256Blocks: a seed shorter than one block absorbed
//     and padded at once, output a whole block per permutation (the samplers'
//     form, without the byte-wise sponge).
// The four-stream forms are in keccak4.h.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/secure_zero.h"
#include "components/keccak/keccak.h"

namespace kv::keccak {

inline constexpr uint8_t SHAKE_DOMAIN = 0x1F;

template <uint32_t RATE>
class Shake {
public:
    Shake() { init(c_, RATE); }
    Shake(const Shake &) = delete;
    Shake &operator=(const Shake &) = delete;
    ~Shake() { wipe(c_); }

    // Absorbs len bytes (in may be null when len is 0); returns *this for chaining.
    Shake &absorb(const uint8_t *in, size_t len) {
        if (len != 0) keccak::absorb(c_, in, len);
        return *this;
    }
    // Pads and switches to squeezing.
    Shake &finalize() {
        keccak::finalize(c_, SHAKE_DOMAIN);
        return *this;
    }
    // The next len bytes of output.
    void squeeze(uint8_t *out, size_t len) { keccak::squeeze(c_, out, len); }
    // Back to the empty input (the old state wiped).
    void reset() {
        wipe(c_);
        init(c_, RATE);
    }

private:
    Ctx c_;
};

using Shake128 = Shake<SHAKE128_RATE>;
using Shake256 = Shake<SHAKE256_RATE>;

template <uint32_t RATE>
class ShakeBlocks {
public:
    static constexpr uint32_t BLOCK = RATE;

    // seed: len < RATE bytes.
    ShakeBlocks(const uint8_t *seed, size_t len) {
        for (auto &lane : st_) lane = 0;
        for (size_t i = 0; i < len; i++) st_[i / 8] ^= uint64_t{seed[i]} << (8 * (i % 8));
        st_[len / 8] ^= uint64_t{SHAKE_DOMAIN} << (8 * (len % 8));
        st_[(RATE - 1) / 8] ^= uint64_t{0x80} << (8 * ((RATE - 1) % 8));
    }
    ShakeBlocks(const ShakeBlocks &) = delete;
    ShakeBlocks &operator=(const ShakeBlocks &) = delete;
    ~ShakeBlocks() { secure_zero(st_, sizeof st_); }

    // Writes the next RATE bytes of output to out.
    void next_block(uint8_t *out) {
        f1600(st_);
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

using Shake128Blocks = ShakeBlocks<SHAKE128_RATE>;
using Shake256Blocks = ShakeBlocks<SHAKE256_RATE>;

}  // namespace kv::keccak
