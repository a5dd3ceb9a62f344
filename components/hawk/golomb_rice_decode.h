// The body of Golomb-Rice decoding (components/hawk/golomb_rice.h), written
// once and compiled twice: as the portable kernel and, with BMI1 / BMI2
// enabled, as its x86-64 twin (native/x86_64/golomb_bmi2.cpp). Both read
// the same bits and give the same values and verdict.
//
// Three cursors run over the three parts (sign bits, low parts, unary high
// parts), eight values at a time; each value is assembled as soon as its
// unary code ends. Public data only (variable time). Each includer gets its
// own internal copy (internal linkage, always inlined), so the twin really is
// compiled for its instruction set.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "components/hawk/golomb_rice.h"

#if defined(__GNUC__) || defined(__clang__)
#define KV_GR_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KV_GR_ALWAYS_INLINE __forceinline
#endif

namespace kv::hawk {
namespace {

// Bits of buf (len bytes) from bit position `bit`: at least 57 of them (or all
// that are left), zero beyond the end of the data.
KV_GR_ALWAYS_INLINE uint64_t gr_bits_at(const uint8_t *buf, size_t len, size_t bit) {
    const size_t b = bit >> 3;
    uint64_t v = 0;
    if (b + 8 <= len) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, buf + b, 8);
        } else {
            for (int i = 7; i >= 0; i--) v = (v << 8) | buf[b + static_cast<size_t>(i)];
        }
    } else {
        for (size_t i = len; i-- > b;) v = (v << 8) | buf[i];
    }
    return v >> (bit & 7);
}

// One value: the next unary code from the window uw (refilled from ubit when
// no code ends in it), its low part from lw, its sign from bit J of sb.
template <unsigned J>
KV_GR_ALWAYS_INLINE bool gr_decode_one(const uint8_t *buf, size_t len, size_t &ubit, size_t &used, uint64_t &uw, uint64_t &bad,
                          uint64_t &lw, unsigned low, uint64_t lmask, unsigned zbits, uint32_t sb, int16_t *out) {
    if (uw == 0) {
        // A new window holds at least 57 bits (or all that is left); zbits <= 5,
        // so one without a one bit fails the code.
        ubit += used;
        used = 0;
        uw = gr_bits_at(buf, len, ubit);
        if (uw == 0) return false;
    }
    const uint32_t z = static_cast<uint32_t>(std::countr_zero(uw));
    uw = (uw >> z) >> 1;
    used += z + 1;
    bad |= z >> zbits;
    const uint32_t m = (z << low) | static_cast<uint32_t>(lw & lmask);
    lw >>= low;
    const uint32_t sg = static_cast<uint32_t>(static_cast<int32_t>(sb << (31 - J)) >> 31);
    *out = static_cast<int16_t>(m ^ sg);  // m, or -m - 1 for a set sign bit
    return true;
}

KV_GR_ALWAYS_INLINE bool gr_decode_body(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L) {
    if (r.remaining() < k * (low + 1)) return false;
    const uint8_t *buf = r.data();
    const size_t len = r.size_bytes();
    const size_t sbit = r.bit_pos(), lbit = sbit + k;
    size_t ubit = sbit + k * (low + 1), used = 0;
    const uint64_t lmask = (uint64_t{1} << low) - 1;
    const unsigned zbits = L - low;  // a unary part must stay below 2^zbits zero bits
    uint64_t uw = gr_bits_at(buf, len, ubit), bad = 0;
    for (size_t i = 0; i < k; i += 8) {
        const uint32_t sb = static_cast<uint32_t>(gr_bits_at(buf, len, sbit + i));
        // Eight low parts: one window when they fit in 57 bits, else two of four.
        uint64_t lw = gr_bits_at(buf, len, lbit + i * low);
        uint64_t lw2 = low > 7 ? gr_bits_at(buf, len, lbit + (i + 4) * low) : lw >> (4 * low);
        int16_t *o = a + i;
        if (!gr_decode_one<0>(buf, len, ubit, used, uw, bad, lw, low, lmask, zbits, sb, o) ||
            !gr_decode_one<1>(buf, len, ubit, used, uw, bad, lw, low, lmask, zbits, sb, o + 1) ||
            !gr_decode_one<2>(buf, len, ubit, used, uw, bad, lw, low, lmask, zbits, sb, o + 2) ||
            !gr_decode_one<3>(buf, len, ubit, used, uw, bad, lw, low, lmask, zbits, sb, o + 3) ||
            !gr_decode_one<4>(buf, len, ubit, used, uw, bad, lw2, low, lmask, zbits, sb, o + 4) ||
            !gr_decode_one<5>(buf, len, ubit, used, uw, bad, lw2, low, lmask, zbits, sb, o + 5) ||
            !gr_decode_one<6>(buf, len, ubit, used, uw, bad, lw2, low, lmask, zbits, sb, o + 6) ||
            !gr_decode_one<7>(buf, len, ubit, used, uw, bad, lw2, low, lmask, zbits, sb, o + 7))
            return false;
    }
    if (bad != 0) return false;
    r.advance(ubit + used - sbit);
    return true;
}

}  // namespace
}  // namespace kv::hawk
