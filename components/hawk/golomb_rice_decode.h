// The body of Golomb-Rice decoding (components/hawk/golomb_rice.h), written
// once and compiled twice: as the portable kernel and, with BMI1 / BMI2
// enabled, as its AVX2 twin (native/x86_64/golomb_decode_avx2.cpp). Both read
// the same bits and give the same values and verdict.
//
// Two passes: the unary high parts first (a count of zero bits per value,
// which also checks the codes and finds the end), then the sign bits and the
// low parts joined to them (the twin does this second pass eight values per
// register). Public data only (variable time). Each includer gets its own
// internal copy (internal linkage, always inlined), so the twin really is
// compiled for its instruction set.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "components/hawk/golomb_rice.h"

namespace kv::hawk {
namespace {

// Bits of buf (len bytes) from bit position `bit`: at least 57 of them (or all
// that are left), zero beyond the end of the data (BitReader's window).
KV_ALWAYS_INLINE uint64_t gr_bits_at(const uint8_t *buf, size_t len, size_t bit) {
    BitReader r(buf, len);
    r.advance(bit);
    return r.peek();
}

// The unary parts of k values from bit ubit: a[i] <- the number of zero
// bits before the i-th one bit. False when the data ends first or a count
// reaches 2^zbits. On success ubit is just past the last code. The one bits
// of a window are taken lowest first (clearing each as it is read), so the
// loop carries one cheap dependency per value.
KV_ALWAYS_INLINE bool gr_unary(const uint8_t *buf, size_t len, size_t &ubit, int16_t *a, size_t k, unsigned zbits) {
    uint64_t seen = 0;
    size_t i = 0;
    while (i < k) {
        // A window holds at least 57 bits (or all that is left); zbits <= 5,
        // so one without a one bit fails the code.
        uint64_t w = gr_bits_at(buf, len, ubit);
        if (w == 0) return false;
        int last = -1;
        while (w != 0 && i < k) {
            const int pos = std::countr_zero(w);
            const uint32_t z = static_cast<uint32_t>(pos - last - 1);
            seen |= z;
            a[i++] = static_cast<int16_t>(z);
            last = pos;
            w &= w - 1;
        }
        ubit += static_cast<size_t>(last + 1);
    }
    return (seen >> zbits) == 0;
}

// a[i] <- (a[i] << low | low part i) with the sign of bit i: m, or -m - 1
// for a set sign bit. The sign bits start at bit sbit, the low parts right
// after them.
KV_ALWAYS_INLINE void gr_combine(const uint8_t *buf, size_t len, size_t sbit, int16_t *a, size_t k, unsigned low) {
    const size_t lbit = sbit + k;
    const uint64_t lmask = (uint64_t{1} << low) - 1;
    for (size_t i = 0; i < k; i += 8) {
        const uint32_t sb = static_cast<uint32_t>(gr_bits_at(buf, len, sbit + i));
        uint64_t lw = gr_bits_at(buf, len, lbit + i * low);
        const uint64_t lw2 = low > 7 ? gr_bits_at(buf, len, lbit + (i + 4) * low) : lw >> (4 * low);
        for (unsigned j = 0; j < 8; j++) {
            if (j == 4) lw = lw2;
            const uint32_t m = (static_cast<uint32_t>(a[i + j]) << low) | static_cast<uint32_t>(lw & lmask);
            lw >>= low;
            const uint32_t sg = 0u - ((sb >> j) & 1u);
            a[i + j] = static_cast<int16_t>(m ^ sg);
        }
    }
}

}  // namespace
}  // namespace kv::hawk
