// RebuildS0 of HAWK verification (HAWK document): s0 = round(h0/2 +
// q01 w1 / (2 q00)) evaluated with the document's 32-bit fixed-point FFT,
// whose integers (not the exact rationals) define the verdict. In two steps,
// so that a caller holds at most the divisors and two transforms at once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/params.h"

namespace kv::hawk {

// The slot divisors D[u] = q00[0] 2^(sh_q00 - logn + 1) + FFT(q00 - q00[0])[u]
// for u < n/2 (the FFT of the auto-adjoint q00 is real). q00: completed
// auto-adjoint, n entries. work: n int32 (may not overlap q00 or D). D: n/2
// words. False when a divisor is outside [1, 2^30 - 1].
[[nodiscard]] bool s0_divisors(const Params &P, const int16_t *q00, int32_t *work, uint32_t *D);

// From D, fq01 = FFT(q01 << sh_q01) and ft1 = FFT(w1 << sh_t1) (ft1 is
// overwritten): s0 (n entries; may occupy D's bytes, which are read first).
// h0: the n bits of h0 (bit i of byte i / 8). False when a quotient or an s0
// coefficient is out of range. Public data only (variable time).
[[nodiscard]] bool rebuild_s0(const Params &P, const uint32_t *D, const int32_t *fq01, int32_t *ft1,
                              const uint8_t *h0, int16_t *s0);

}  // namespace kv::hawk
