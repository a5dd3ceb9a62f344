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
// One quotient of RebuildS0: sign(x) floor(|x| / D) reduced to int32, for x
// a 64-bit two's complement value, D in [1, 2^30 - 1] (the divisors
// s0_divisors accepts) and inv = 1.0 / D; false when |x| >> 32 >= D. The
// quotient q < 2^32 is estimated in double precision (|x| < 2^62 and D
// become doubles with relative errors below 2^-53,
// so the estimate is within 2^-19 of |x| / D and its truncation is q - 1, q
// or q + 1), then corrected with the exact remainder: the integer division
// it replaces takes tens of cycles, and there are n per verification.
[[nodiscard]] inline bool fx_quotient(uint64_t x, uint32_t D, double inv, int32_t *out) {
    const bool neg = (x >> 63) != 0;
    const uint64_t ax = neg ? 0 - x : x;
    if ((ax >> 32) >= D) return false;
    uint64_t q = static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(ax)) * inv));
    const int64_t r = static_cast<int64_t>(ax - q * D);
    if (r < 0) q--;
    else if (r >= static_cast<int64_t>(D)) q++;
    const uint32_t q32 = static_cast<uint32_t>(q);
    *out = static_cast<int32_t>(neg ? 0u - q32 : q32);
    return true;
}

[[nodiscard]] bool rebuild_s0(const Params &P, const uint32_t *D, const int32_t *fq01, int32_t *ft1,
                              const uint8_t *h0, int16_t *s0);

}  // namespace kv::hawk
