// Golomb-Rice encoding and decoding of the HAWK document (sign bits, low
// parts, unary high parts), least significant bit first, a word at a time.
#include "components/hawk/golomb_rice.h"

#include <bit>
#include <cstring>
#include <utility>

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

namespace {

// Gathers bits in a local word (kept in registers, unlike the writer's
// fields, which its byte stores may alias) and hands them to the writer 32
// at a time.
class BitGather {
public:
    explicit BitGather(BitWriter &w) : w_(w) {}
    // count <= 32.
    void put(uint32_t v, unsigned count) {
        acc_ |= static_cast<uint64_t>(v) << n_;
        n_ += count;
        if (n_ >= 32) {
            w_.put_bits(static_cast<uint32_t>(acc_), 32);
            acc_ >>= 32;
            n_ -= 32;
        }
    }
    // z zero bits, then a one bit (z <= 31).
    void put_unary(uint32_t z) {
        n_ += z;
        acc_ |= uint64_t{1} << n_;
        n_ += 1;
        if (n_ >= 32) {
            w_.put_bits(static_cast<uint32_t>(acc_), 32);
            acc_ >>= 32;
            n_ -= 32;
        }
    }
    void finish() {
        if (n_ != 0) w_.put_bits(static_cast<uint32_t>(acc_), n_);
        acc_ = 0;
        n_ = 0;
    }

private:
    BitWriter &w_;
    uint64_t acc_ = 0;
    unsigned n_ = 0;
};

}  // namespace

namespace {

// |v| as the encoding's magnitude: v, or -v - 1 when negative.
inline uint32_t magnitude(int16_t v) { return static_cast<uint32_t>(int32_t{v} ^ (int32_t{v} >> 31)); }

// The low parts of 32 values (LOW bits each: LOW whole 32-bit words), every
// shift a constant.
template <unsigned LOW, size_t J>
inline void put_low(uint32_t *words, uint32_t v) {
    constexpr unsigned pos = static_cast<unsigned>(J) * LOW, w = pos / 32, off = pos % 32;
    words[w] |= v << off;
    if constexpr (off + LOW > 32) words[w + 1] |= v >> (32 - off);
}
template <unsigned LOW, size_t... J>
inline void low_parts32(BitGather &g, const int16_t *a, std::index_sequence<J...>) {
    constexpr uint32_t lmask = (1u << LOW) - 1u;
    uint32_t words[LOW] = {};
    (put_low<LOW, J>(words, magnitude(a[J]) & lmask), ...);
    for (uint32_t w : words) g.put(w, 32);
}
template <unsigned LOW>
inline size_t low_parts(BitGather &g, const int16_t *a, size_t k) {
    size_t i = 0;
    for (; i + 32 <= k; i += 32) low_parts32<LOW>(g, a + i, std::make_index_sequence<32>{});
    return i;
}

}  // namespace

void gr_encode(BitWriter &w, const int16_t *a, size_t k, unsigned low) {
    BitGather g(w);
    for (size_t i = 0; i < k; i += 8) {
        uint32_t s = 0;
        for (unsigned j = 0; j < 8; j++) s |= (static_cast<uint32_t>(static_cast<uint16_t>(a[i + j])) >> 15) << j;
        g.put(s, 8);
    }
    size_t i = 0;
    switch (low) {
        case 5: i = low_parts<5>(g, a, k); break;
        case 6: i = low_parts<6>(g, a, k); break;
        case 9: i = low_parts<9>(g, a, k); break;
        case 10: i = low_parts<10>(g, a, k); break;
        default: break;
    }
    const uint32_t lmask = (1u << low) - 1u;
    for (; i < k; i++) g.put(magnitude(a[i]) & lmask, low);
    for (i = 0; i < k; i++) g.put_unary(magnitude(a[i]) >> low);
    g.finish();
}

}  // namespace kv::hawk
