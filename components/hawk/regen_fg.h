// Regeneratefg (HAWK document): the secret polynomials f and g from the
// key-generation seed, each coefficient a centred popcount of b = n/64
// pseudo-random bits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/params.h"

namespace kv::hawk {

// kgseed: P.kgseed_bytes bytes. f, g: n coefficients each, in [-b/2, b/2].
// Constant time.
void regen_fg(const Params &P, const uint8_t *kgseed, int8_t *f, int8_t *g);

}  // namespace kv::hawk
