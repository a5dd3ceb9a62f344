// Golomb-Rice coding of small signed integers (HAWK document, "Golomb-Rice
// encoding"): k sign bits, then k low parts of `low` bits each, then k unary
// high parts (that many zero bits, then a one bit). Bit i of a byte string is
// bit (i mod 8) of byte i / 8. Used only on public data (q00, q01, s1).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// Writes bits into a zeroed buffer of cap bytes.
struct BitWriter {
    uint8_t *buf;
    size_t cap_bits;
    size_t pos;  // bits written so far
    bool overflow;

    BitWriter(uint8_t *b, size_t cap_bytes) : buf(b), cap_bits(8 * cap_bytes), pos(0), overflow(false) {}
    void put(unsigned bit);
    void put_bits(uint32_t v, unsigned count);  // LSB first
    size_t bytes_used() const { return (pos + 7) / 8; }
};

// Reads bits from len bytes.
struct BitReader {
    const uint8_t *buf;
    size_t len_bits;
    size_t pos;

    BitReader(const uint8_t *b, size_t len_bytes) : buf(b), len_bits(8 * len_bytes), pos(0) {}
    unsigned get() { unsigned v = (buf[pos >> 3] >> (pos & 7)) & 1u; pos++; return v; }
    size_t remaining() const { return len_bits - pos; }
    // True when every bit from pos up to the next byte boundary is zero; moves
    // pos to that boundary.
    bool skip_zero_pad();
};

// Encodes a[0..k) (k a multiple of 8, values in [-2^L, 2^L - 1], which the
// caller guarantees) with `low` low bits. Sets w.overflow when it does not fit.
void gr_encode(BitWriter &w, const int16_t *a, size_t k, unsigned low);

// Decodes k values with parameters (low, L) into a. Returns false when the
// data ends early or a unary part reaches 2^(L - low) zero bits.
bool gr_decode(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L);

}  // namespace kv::hawk
