// Golomb-Rice encoding and decoding of the HAWK document (sign bits, low
// parts, unary high parts), least significant bit first, a word at a time.
#include "components/hawk/golomb_rice.h"

#include <bit>
#include <cstring>
#include <utility>

#include "common/cpu.h"
#include "components/hawk/native/x86_64/kernels.h"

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

// Four 16-bit values in the lanes of a word (lane j = a[j]).
inline uint64_t lanes4(const int16_t *a) {
    return static_cast<uint64_t>(static_cast<uint16_t>(a[0])) |
           (static_cast<uint64_t>(static_cast<uint16_t>(a[1])) << 16) |
           (static_cast<uint64_t>(static_cast<uint16_t>(a[2])) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(a[3])) << 48);
}

constexpr uint64_t LANE1 = 0x0001000100010001ULL;

// The sign bits of four lanes as bits 0-3: the multiplication moves lane j's
// bit 16j to bit 48 + j; the other partial products land below bit 48 or
// past bit 63 and never meet (every set bit of a product is a distinct one).
inline uint64_t signs4(uint64_t x) {
    constexpr uint64_t M = (uint64_t{1} << 48) | (uint64_t{1} << 33) | (uint64_t{1} << 18) | (uint64_t{1} << 3);
    return (((x >> 15) & LANE1) * M) >> 48;
}

// |v| as the encoding's magnitude in each lane: v, or -v - 1 when negative.
inline uint64_t magnitudes4(uint64_t x) { return x ^ (((x >> 15) & LANE1) * 0xFFFF); }

// The low `low` bits of four lanes side by side (4 low bits, low <= 16).
inline uint64_t low_parts4(uint64_t m, unsigned low) {
    constexpr uint64_t EVEN = 0x0000FFFF0000FFFFULL;
    const uint64_t l = m & (((uint64_t{1} << low) - 1) * LANE1);
    const uint64_t y = (l & EVEN) | (((l >> 16) & EVEN) << low);  // lanes 0 1 and 2 3 joined
    return (y & 0xFFFFFFFFULL) | ((y >> 32) << (2 * low));
}

}  // namespace

void gr_encode_portable(BitWriter &w, const int16_t *a, size_t k, unsigned low) {
    BitGather g(w);
    // Sign bits, 64 to a word where k allows, then 8 at a time.
    size_t i = 0;
    for (; i + 64 <= k; i += 64) {
        uint64_t s = 0;
        for (unsigned j = 0; j < 64; j += 4) s |= signs4(lanes4(a + i + j)) << j;
        g.put(s, 64);
    }
    for (; i < k; i += 8) g.put(signs4(lanes4(a + i)) | (signs4(lanes4(a + i + 4)) << 4), 8);
    // Low parts, eight values (8 low <= 64 bits) or four at a time.
    if (low <= 8) {
        for (i = 0; i < k; i += 8)
            g.put(low_parts4(magnitudes4(lanes4(a + i)), low) |
                      (low_parts4(magnitudes4(lanes4(a + i + 4)), low) << (4 * low)),
                  8 * low);
    } else {
        for (i = 0; i < k; i += 4) g.put(low_parts4(magnitudes4(lanes4(a + i)), low), 4 * low);
    }
    // Unary high parts, four at a time: the lanes of h + 1 summed by a
    // multiplication (lane j gets the sum of lanes 0 ... j, at most 4 * 32)
    // give the end of each value's code; one value at a time when the four
    // codes exceed 64 bits.
    const uint64_t hmask = (uint64_t{0xFFFF} >> low) * LANE1;
    for (i = 0; i < k; i += 4) {
        const uint64_t h = (magnitudes4(lanes4(a + i)) >> low) & hmask;
        const uint64_t ends = (h + LANE1) * LANE1;
        const unsigned len = static_cast<unsigned>(ends >> 48);
        if (len <= 64) {
            const uint64_t code = (uint64_t{1} << ((ends & 0xFFFF) - 1)) | (uint64_t{1} << (((ends >> 16) & 0xFFFF) - 1)) |
                                  (uint64_t{1} << (((ends >> 32) & 0xFFFF) - 1)) | (uint64_t{1} << (len - 1));
            g.put(code, len);
        } else {
            for (unsigned j = 0; j < 4; j++) {
                const unsigned z = static_cast<unsigned>(h >> (16 * j)) & 0xFFFF;
                g.put(0, z);
                g.put(1, 1);
            }
        }
    }
    g.finish();
}

void gr_encode(BitWriter &w, const int16_t *a, size_t k, unsigned low) {
#if KV_HAVE_AVX2_KERNELS
    // The AVX2 encoder packs pairs of low parts with a signed 16-bit multiply-add: low <= 14.
    if (k % 32 == 0 && low <= 14 && cpu::use_avx2()) return gr_encode_avx2(w, a, k, low);
#endif
    gr_encode_portable(w, a, k, low);
}

}  // namespace kv::hawk
