// Conversions of decoded HAWK coefficients on their way into transforms:
// int16 coefficients widened in place into residues modulo a 31-bit prime or
// into fixed-point words, w = h - 2 s from a bit vector h, and the residues
// of w0 = h0 - 2 s0. The AVX2 twins (native/x86_64/kernels.h) give the
// same words.
// Public data only. "In place": a holds n int16 values in its first 2n bytes
// and ends up with n 32-bit words; entry i moves from bytes 2i to 4i >= 2i,
// so working from the top down every entry is read before it is overwritten.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// a[i] <- residue modulo p of the int16 entry i (in place; n a multiple of 16).
void widen16_residues(uint32_t *a, size_t n, uint32_t p);
// a[i] <- entry i << shift, 32-bit wrap-around (in place; n a multiple of 16).
void widen16_shift(int32_t *a, size_t n, unsigned shift);
// a[i] <- h[i] - 2 a[i] with h[i] bit i of the byte string h (n a multiple of 16).
void w_from_s(int16_t *a, const uint8_t *h, size_t n);
// a[i] <- residue modulo p of h0[from + i] - 2 s0[from + i], i < count (from and
// count multiples of 8).
void w0_residues(uint32_t *a, const int16_t *s0, const uint8_t *h0, size_t from, size_t count, uint32_t p);

}  // namespace kv::hawk
