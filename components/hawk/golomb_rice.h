// Golomb-Rice coding of small signed integers (HAWK document, "Golomb-Rice
// encoding"): k sign bits, then k low parts of `low` bits each, then k unary
// high parts (that many zero bits, then a one bit). Bit i of a byte string is
// bit (i mod 8) of byte i / 8. Used only on public data (q00, q01, s1).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// Appends bits (least significant first) to a buffer of cap bytes; bytes
// past the end are not written and set `overflow`.
class BitWriter {
public:
    BitWriter(uint8_t *b, size_t cap_bytes) : buf_(b), cap_(cap_bytes) {}
    // count <= 32. Whole 32-bit words go out at once.
    void put_bits(uint32_t v, unsigned count) {
        acc_ |= static_cast<uint64_t>(v) << nacc_;
        nacc_ += count;
        pos_ += count;
        if (nacc_ >= 32) emit32();
    }
    // Zero bits up to the next byte boundary; every whole byte written out.
    void pad_to_byte() {
        const unsigned r = nacc_ & 7;
        if (r != 0) {
            pos_ += 8 - r;
            nacc_ += 8 - r;
        }
        while (nacc_ >= 8) emit();
    }
    // Writes out a last partial byte (zero-padded).
    void flush() { pad_to_byte(); }
    // 64 bits at once: one 8-byte store when the buffer has room for it.
    void put_bits64(uint64_t v) {
        if (byte_ + 8 <= cap_) {
            const uint64_t out = acc_ | (v << nacc_);  // nacc_ < 32 between calls
            uint8_t *p = buf_ + byte_;
            for (unsigned i = 0; i < 8; i++) p[i] = static_cast<uint8_t>(out >> (8 * i));
            byte_ += 8;
            pos_ += 64;
            acc_ = (v >> 1) >> (63 - nacc_);  // the top nacc_ bits of v
        } else {
            put_bits(static_cast<uint32_t>(v), 32);
            put_bits(static_cast<uint32_t>(v >> 32), 32);
        }
    }
    size_t bit_pos() const { return pos_; }
    [[nodiscard]] bool overflow() const { return overflow_; }

private:
    void emit() {
        if (byte_ < cap_) {
            buf_[byte_] = static_cast<uint8_t>(acc_);
        } else {
            overflow_ = true;
        }
        byte_++;
        acc_ >>= 8;
        nacc_ -= 8;
    }
    void emit32() {
        if (byte_ + 4 <= cap_) {
            const uint64_t a = acc_;
            uint8_t *p = buf_ + byte_;
            for (unsigned i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(a >> (8 * i));
            byte_ += 4;
            acc_ >>= 32;
            nacc_ -= 32;
        } else {
            for (unsigned i = 0; i < 4; i++) emit();
        }
    }
    uint8_t *buf_;
    size_t cap_;
    size_t byte_ = 0;
    size_t pos_ = 0;
    uint64_t acc_ = 0;
    unsigned nacc_ = 0;
    bool overflow_ = false;
};

// Reads bits (least significant first) from len bytes.
class BitReader {
public:
    BitReader(const uint8_t *b, size_t len_bytes) : buf_(b), len_(len_bytes) {}
    size_t remaining() const { return 8 * len_ - pos_; }
    size_t bit_pos() const { return pos_; }
    // count <= 32 bits; the caller checks remaining() first.
    uint32_t get_bits(unsigned count) {
        const uint32_t v = static_cast<uint32_t>(window() & ((uint64_t{1} << count) - 1));
        pos_ += count;
        return v;
    }
    // True when every bit up to the next byte boundary is zero; moves there.
    [[nodiscard]] bool skip_zero_pad();
    // The next bits from the position without moving: at least 57 of them
    // (or all that are left), zero beyond the end of the data.
    uint64_t peek() const { return window(); }
    // Moves the position forward by count bits (count <= remaining()).
    void advance(size_t count) { pos_ += count; }
    // The bytes read.
    const uint8_t *data() const { return buf_; }
    size_t size_bytes() const { return len_; }

private:
    // The next (up to) 64 bits from pos, zero beyond the end of the data.
    uint64_t window() const;
    const uint8_t *buf_;
    size_t len_;
    size_t pos_ = 0;
};

// The encoders' front of a BitWriter: gathers bits in a local 64-bit word
// (kept in a register, unlike the writer's fields, which its byte stores may
// alias) and hands whole 64-bit words to the writer; finish() hands over the
// rest.
class BitGather {
public:
    explicit BitGather(BitWriter &w) : w_(w) {}
    // v < 2^count, count <= 64.
    void put(uint64_t v, unsigned count) {
        acc_ |= v << n_;
        const unsigned t = n_ + count;
        if (t >= 64) {
            w_.put_bits64(acc_);
            acc_ = (v >> 1) >> (63 - n_);  // the bits of v past the word
            n_ = t - 64;
        } else {
            n_ = t;
        }
    }
    void finish() {
        if (n_ >= 32) {
            w_.put_bits(static_cast<uint32_t>(acc_), 32);
            acc_ >>= 32;
            n_ -= 32;
        }
        if (n_ != 0) w_.put_bits(static_cast<uint32_t>(acc_), n_);
        acc_ = 0;
        n_ = 0;
    }

private:
    BitWriter &w_;
    uint64_t acc_ = 0;
    unsigned n_ = 0;
};

// Encodes a[0..k) (k a multiple of 8, values in [-2^L, 2^L - 1] with
// low <= 16 and L - low <= 5, which the caller guarantees) with `low` low bits.
// Chooses the AVX2 twin (native/x86_64/kernels.h) where the processor has it,
// k is a multiple of 32 and low <= 14.
void gr_encode(BitWriter &w, const int16_t *a, size_t k, unsigned low);

// Decodes k values (k a multiple of 8, starting at a byte boundary) with
// parameters (low, L) into a. Returns false when the data ends early or a
// unary part reaches 2^(L - low) zero bits.
// Chooses the AVX2 twin (native/x86_64/kernels.h) where the processor has it.
[[nodiscard]] bool gr_decode(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L);

}  // namespace kv::hawk
