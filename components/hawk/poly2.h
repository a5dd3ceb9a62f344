// Products in GF(2)[x]/(x^n + 1) on bit-packed polynomials (bit i of word
// i / 64 is coefficient i): the reduction t = B h mod 2 of HAWK signing.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// acc ^= a * b mod (x^n + 1) over GF(2), nw = n / 64 words. a may be secret;
// b must be public (the portable loop skips its zero bits). nw <= 16. Chooses
// the carry-less multiplication twin (native/x86_64/kernels.h) for nw = 8,
// 16 where the processor has it, the portable twin otherwise (identical
// results).
void gf2_mul_acc(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw);
// acc ^= a1 * b1 + a2 * b2, the same terms (one reduction in the AVX2 twin).
void gf2_mul2_acc(uint64_t *acc, const uint64_t *a1, const uint64_t *b1, const uint64_t *a2, const uint64_t *b2,
                  size_t nw);

// Packs the low bits of n signed coefficients into n / 64 words (constant time).
void gf2_pack8(uint64_t *out, const int8_t *a, size_t n);
// Loads n / 64 words from n / 8 little-endian bytes.
void gf2_load(uint64_t *out, const uint8_t *bytes, size_t n);
// Stores n / 64 words as n / 8 little-endian bytes.
void gf2_store(uint8_t *bytes, const uint64_t *in, size_t n);

}  // namespace kv::hawk
