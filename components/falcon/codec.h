// Encodings of Falcon keys and signatures (Falcon specification v1.2,
// section 3.11): 14-bit values modulo q (public key), small signed values in
// two's complement (secret key), and the compressed form of s2 (Algorithms
// 17 and 18). Bits are packed most significant first.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::falcon {

// Writes n values in [0, q) at 14 bits each (14n/8 bytes). Returns the byte count.
size_t modq_encode(uint8_t *out, const uint16_t *x, unsigned logn);
// Reads n 14-bit values from in[0..14n/8); returns the byte count, or 0 when
// a value is >= q or in_len is too short.
size_t modq_decode(uint16_t *x, unsigned logn, const uint8_t *in, size_t in_len);

// Writes n signed values at `bits` bits each (two's complement). Returns the
// byte count, or 0 when a value lies outside [-(2^(bits-1) - 1), 2^(bits-1) - 1]
// or out_len is too short. Constant time in the values.
size_t trim_i8_encode(uint8_t *out, size_t out_len, const int8_t *x, unsigned logn, unsigned bits);
// Reads n signed values of `bits` bits; returns the byte count, or 0 when the
// excluded value -2^(bits-1) occurs or in_len is too short. Constant time in
// the values (the result alone tells whether the excluded pattern occurred).
size_t trim_i8_decode(int8_t *x, unsigned logn, unsigned bits, const uint8_t *in, size_t in_len);

// Compress (Algorithm 17) of n values into out[0..out_len): sign, 7 low bits
// of |x|, high bits in unary. Returns the number of bytes holding the code
// (the unused bits of the last one are zero), or 0 when it does not fit or a
// value has |x| > 2047. Variable time: the values are public (a signature).
size_t comp_encode(uint8_t *out, size_t out_len, const int16_t *x, unsigned logn);
// Whether comp_encode of the n values would succeed in out_len bytes: 1 when
// every |x| <= 2047 and the code (9 + (|x| >> 7) bits per value) fits, else 0.
// Constant time in the values (no branch or index on them), so a secret
// candidate can be tested before anything about it is made public.
uint32_t comp_fits(const int16_t *x, unsigned logn, size_t out_len);
// Decompress (Algorithm 18): reads n values from in[0..in_len). Returns the
// number of bytes holding the code, or 0 when the input runs out, a magnitude
// exceeds 2047, a zero has its sign bit set, or the unused bits of the last
// byte are not zero.
size_t comp_decode(int16_t *x, unsigned logn, const uint8_t *in, size_t in_len);

}  // namespace kv::falcon
