// w1 = f d1 - g d0 in Z[x]/(x^n + 1) (HAWK document, "Signing"), exactly, by
// transforms modulo 16-bit primes (components/hawk/ntt16.h): q = 25601 for
// n = 512; 12289 and 18433 joined by the Chinese remainder theorem for
// n = 1024. Exact because signing calls it only for ||d||^2 <= max_norm, and
// the coefficients of f and g are at most 4 (n = 512) or 8 (n = 1024) in
// absolute value, so by Cauchy-Schwarz |w1[i]| <= sqrt(2n 4^2 max_norm) =
// 11673 < 25601 / 2 (n = 512), sqrt(2n 8^2 max_norm) = 51479 <
// 12289 * 18433 / 2 (n = 1024). Constant time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/ntt16.h"

namespace kv::hawk {

// f, g, d0, d1: n = 2^logn coefficients (logn 9 or 10); a, b, c: n-entry
// work areas; w1: the n outputs, also used as work area before they are
// written (it may not overlap a, b or c).
void compute_w1(unsigned logn, const int8_t *f, const int8_t *g, const int8_t *d0, const int8_t *d1, int16_t *a,
                int16_t *b, int16_t *c, int32_t *w1);

// The last step of compute_w1, as kernels: the AVX2 twins (native/x86_64/)
// where the processor has them, the portable ones otherwise, with identical
// outputs. n a multiple of 16.
// w1[i] = the representative of r[i] (|r[i]| < q) in [-(q - 1) / 2, (q - 1) / 2].
void w1_center(const int16_t *r, size_t n, const Q16 &m, int32_t *w1);
void w1_center_portable(const int16_t *r, size_t n, const Q16 &m, int32_t *w1);
// w1[i] = the representative in [-(q1 q2 - 1) / 2, (q1 q2 - 1) / 2] of the
// integer that is r1[i] modulo q1 = 12289 and r2[i] modulo q2 = 18433
// (|r1[i]| < q1, |r2[i]| < q2).
void w1_crt(const int16_t *r1, const int16_t *r2, size_t n, int32_t *w1);
void w1_crt_portable(const int16_t *r1, const int16_t *r2, size_t n, int32_t *w1);

// R / 12289 modulo 18433 (centered), R = 2^16: the CRT constant of w1_crt.
extern const int16_t W1_CRT_U;

}  // namespace kv::hawk
