// Four independent Keccak-f[1600] permutations at once (FIPS 202 section
// 3.3), for the samplers that draw several SHAKE streams from short seeds:
// AVX2 on processors that have it, otherwise a portable twin with identical
// results. Constant time: nothing depends on the data's values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/keccak/keccak.h"

namespace kv::keccak {

// Four states interleaved by lane: lane[i][k] is lane i (= x + 5y) of state k.
struct State4 {
    alignas(32) uint64_t lane[25][4];
};

// Applies Keccak-f[1600] to each of the four states. Chooses the AVX2 twin
// where available, the portable one otherwise (native/x86_64/kernels.h).
void f1600x4(State4 &s);

// Writes lanes [0, n) of state k to out[k] + off (8 n bytes, little-endian),
// for each k; n <= 25. AVX2 where available (native/x86_64/kernels.h).
void store_lanes4(const State4 &s, uint8_t *const out[4], size_t off, unsigned n);

// Four SHAKE streams (domain byte 0x1F) from four seeds of one common length
// shorter than one block, squeezed a whole block per permutation. Wipes its
// state on destruction.
template <uint32_t RATE>
class XofBlocks4 {
public:
    static constexpr uint32_t BLOCK = RATE;

    // seeds[k]: len < RATE bytes for stream k.
    XofBlocks4(const uint8_t *const seeds[4], size_t len);
    XofBlocks4(const XofBlocks4 &) = delete;
    XofBlocks4 &operator=(const XofBlocks4 &) = delete;
    ~XofBlocks4();

    // Writes the next RATE bytes of stream k to out[k], for each k.
    void next_block(uint8_t *const out[4]);
    // Writes the next n * RATE bytes of stream k to out[k], for each k: the
    // same bytes as n calls of next_block with out[k] advanced by RATE.
    void next_blocks(uint8_t *const out[4], size_t n);

private:
    State4 s_;
};

using Shake128Blocks4 = XofBlocks4<SHAKE128_RATE>;
using Shake256Blocks4 = XofBlocks4<SHAKE256_RATE>;

// Four SHAKE256 streams kept in step over inputs of one common length (pieces
// common to all four, and pieces that differ per stream), squeezed in 64-bit
// words interleaved by stream: output word 4w + k is little-endian word w of
// stream k (the SHAKE256x4 layout of the HAWK document, which is also the
// lane layout of State4, so squeezing is a copy). Wipes its state on
// destruction.
class Shake256x4 {
public:
    Shake256x4();
    Shake256x4(const Shake256x4 &) = delete;
    Shake256x4 &operator=(const Shake256x4 &) = delete;
    ~Shake256x4();

    // Absorbs the same len bytes into all four streams.
    void absorb_common(const uint8_t *in, size_t len);
    // Absorbs in[k] (len bytes) into stream k.
    void absorb_each(const uint8_t *const in[4], size_t len);
    // Pads (domain byte 0x1F) and switches to squeezing.
    void finalize();
    // Next nw words of each stream, interleaved: out[4w + k] = word w of stream k.
    void squeeze_words(uint64_t *out, size_t nw);
    // The same words read in place: the words of each stream left in the
    // current block (after the permutation when it is used up), interleaved
    // as squeeze_words writes them, *avail of each stream (at least one);
    // valid until the next call on this object. squeeze_skip(nw) then moves
    // past nw of them (nw <= *avail), as squeeze_words(out, nw) would.
    const uint64_t *squeeze_view(size_t *avail);
    void squeeze_skip(size_t nw) { pos_ += static_cast<uint32_t>(8 * nw); }

private:
    State4 s_;
    uint32_t pos_ = 0;  // byte position in the current block
};

}  // namespace kv::keccak
