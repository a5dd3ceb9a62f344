// Golomb-Rice encoding and decoding of the HAWK document (sign bits, low
// parts, unary high parts), least significant bit first, a word at a time.
#include "components/hawk/golomb_rice.h"

#include <bit>
#include <cstring>

namespace kv::hawk {

uint64_t BitReader::window() const {
    const size_t b = pos_ >> 3;
    uint64_t v = 0;
    if (b + 8 <= len_) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, buf_ + b, 8);  // one unaligned load
        } else {
            for (int i = 7; i >= 0; i--) v = (v << 8) | buf_[b + static_cast<size_t>(i)];
        }
    } else {
        for (size_t i = len_; i-- > b;) v = (v << 8) | buf_[i];
    }
    return v >> (pos_ & 7);
}

bool BitReader::skip_zero_pad() {
    const unsigned r = static_cast<unsigned>(pos_ & 7);
    if (r == 0) return true;
    const uint32_t rest = get_bits(8 - r);
    return rest == 0;
}

void gr_encode(BitWriter &w, const int16_t *a, size_t k, unsigned low) {
    for (size_t i = 0; i < k; i += 8) {
        uint32_t s = 0;
        for (unsigned j = 0; j < 8; j++) s |= (static_cast<uint32_t>(static_cast<uint16_t>(a[i + j])) >> 15) << j;
        w.put_bits(s, 8);
    }
    const uint32_t lmask = (1u << low) - 1u;
    for (size_t i = 0; i < k; i++) {
        const int32_t v = a[i];
        const uint32_t m = static_cast<uint32_t>(v ^ (v >> 31));  // v, or -v - 1 when negative
        w.put_bits(m & lmask, low);
    }
    for (size_t i = 0; i < k; i++) {
        const int32_t v = a[i];
        const uint32_t z = static_cast<uint32_t>(v ^ (v >> 31)) >> low;
        w.put_bits(1u << z, z + 1);
    }
}

bool gr_decode(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L) {
    if (r.remaining() < k * (low + 1)) return false;
    // Three cursors over the three parts (sign bits, low parts, unary high
    // parts), each value assembled as soon as its unary code ends.
    BitReader sr = r, lr = r, ur = r;
    lr.advance(k);
    ur.advance(k * (low + 1));
    const uint64_t lmask = (uint64_t{1} << low) - 1;
    const unsigned zbits = L - low;  // a unary part must stay below 2^zbits zero bits
    uint64_t uw = ur.peek(), bad = 0;
    size_t used = 0, total = 0;
    for (size_t i = 0; i < k; i += 8) {
        const uint32_t sb = sr.get_bits(8);
        // Eight low parts: two windows of four (4 low <= 57 bits).
        uint64_t lw = lr.peek();
        lr.advance(4 * low);
        uint64_t lw2 = lr.peek();
        lr.advance(4 * low);
        for (unsigned j = 0; j < 8; j++) {
            if (j == 4) lw = lw2;
            if (uw == 0) {
                // No code ends in the rest of the window: a new one, which
                // holds at least 57 bits (or all that is left); zbits <= 5,
                // so one without a one bit fails the code.
                ur.advance(used);
                total += used;
                used = 0;
                uw = ur.peek();
                if (uw == 0) return false;
            }
            const uint32_t z = static_cast<uint32_t>(std::countr_zero(uw));
            uw = (uw >> z) >> 1;
            used += z + 1;
            bad |= z >> zbits;
            const int32_t m = static_cast<int32_t>((z << low) | static_cast<uint32_t>(lw & lmask));
            lw >>= low;
            const int32_t sg = -static_cast<int32_t>((sb >> j) & 1u);
            a[i + j] = static_cast<int16_t>(m ^ sg);  // m, or -m - 1 for a set sign bit
        }
    }
    if (bad != 0) return false;
    r.advance(k * (low + 1) + total + used);
    return true;
}

}  // namespace kv::hawk
