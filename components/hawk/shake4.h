// SHAKE256x4 (HAWK document, "SHAKE256x4"): four SHAKE256 instances over
// seed || 0, seed || 1, seed || 2, seed || 3 whose outputs are interleaved in
// 64-bit little-endian words (output word 4w + j is word w of instance j).
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/keccak/keccak.h"

namespace kv::hawk {

struct Shake256x4 {
    keccak::Ctx inst[4];

    // Absorbs seed (the concatenation of up to four pieces, null pieces
    // skipped) followed by the instance index, and switches to squeezing.
    void init(const uint8_t *p0, size_t l0, const uint8_t *p1 = nullptr, size_t l1 = 0,
              const uint8_t *p2 = nullptr, size_t l2 = 0, const uint8_t *p3 = nullptr, size_t l3 = 0);
    // Next nw words of each instance, interleaved: out[4w + j] = word w of instance j.
    void squeeze_words(uint64_t *out, size_t nw);
    void wipe();
};

}  // namespace kv::hawk
