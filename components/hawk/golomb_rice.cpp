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

}  // namespace kv::hawk
