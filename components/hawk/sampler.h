// The HAWK Gaussian sampler (HAWK document, "Sample"): 2n samples of
// 2Z + t[v] from SHAKE256x4(seed) by cumulative-distribution tables of 78-bit
// entries. Constant time: every sample compares against every entry of a
// table chosen by masks; no branch or index depends on t or on the stream.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/params.h"

namespace kv::hawk {

// seed = M || kgseed || LE32(counter) || draw (64 + P.kgseed_bytes + 4 + 40 bytes).
// t: 2n bits (t0 || t1, bit v of the byte string). d: 2n samples (d0 || d1),
// d[v] = t[v] mod 2, |d[v]| <= 27.
void sample(const Params &P, const uint8_t *m_hash, const uint8_t *kgseed, uint32_t counter, const uint8_t *draw,
            const uint8_t *t, int8_t *d);

}  // namespace kv::hawk
