// The last step of a HAWK signing attempt (HAWK document, "Signing"): from
// w1 = f d1 - g d0 and the hash half h1, the symmetry-breaking sign (w1 is
// negated when its first nonzero coefficient is negative), s1 = (h1 - w1) / 2,
// its range test and the length of its Golomb-Rice encoding, in constant time
// (a rejected s1 stays secret). The dispatcher chooses the AVX2 twin
// (native/x86_64/kernels.h) where the processor has it and the portable twin
// otherwise; both give the same s1 and the same verdict.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// w1: n coefficients in [-32767, 32767]: the exact w1, except that a
// coefficient for which s1 is out of range may be any other such value (a
// saturated or modularly reduced w1). h1: n bits, bit i in bit (i mod 8) of
// byte i / 8. n a multiple of 64, high <= 13. Writes s1[0..n) (s1 may be w1:
// each s1[i] is written after w1[i] is read) and returns 0 when every s1[i]
// lies in [-2^high, 2^high - 1] and the encoding (n (low + 2) bits plus the
// unary high parts) is at most cap_bits bits long, 1 otherwise. The 16-bit
// arithmetic is s = -((w - h) >> 1), which equals (h - w) / 2 for w = h mod 2
// and never overflows.
[[nodiscard]] uint32_t make_s1(const int16_t *w1, const uint8_t *h1, size_t n, unsigned low, unsigned high,
                               size_t cap_bits, int16_t *s1);

}  // namespace kv::hawk
