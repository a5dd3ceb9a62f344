// RebuildS0 of HAWK verification (HAWK document): s0 = round(h0/2 +
// q01 w1 / (2 q00)) evaluated with the document's 32-bit fixed-point FFT,
// whose integers (not the exact rationals) define the verdict.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/params.h"

namespace kv::hawk {

// q00: completed auto-adjoint (n entries); q01, w1: n entries; h0: n bits as
// n/64 words. tmp: 3n int32. On success writes w0 = h0 - 2 s0 (n entries)
// and returns true; false when a quotient or an s0 coefficient is out of
// range. Public data only (variable time).
[[nodiscard]] bool rebuild_s0(const Params &P, const int16_t *q00, const int16_t *q01, const int16_t *w1, const uint64_t *h0,
                int32_t *w0, int32_t *tmp);

}  // namespace kv::hawk
