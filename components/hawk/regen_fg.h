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

// The kernel: out[i] = popcount(bits i b .. i b + b - 1 of w) - b/2 for the
// 64 words / b coefficients of w (b = 8 or 16, words a multiple of 8).
// Chooses the AVX2 twin (native/x86_64/kernels.h) where the processor has
// it; both give the same bytes. Constant time.
void centred_counts(const uint64_t *w, size_t words, unsigned b, int8_t *out);

}  // namespace kv::hawk
