// Key and signature encodings (Falcon specification v1.2, sections 3.11.2 to
// 3.11.5, Algorithms 17 and 18).
#include "components/falcon/codec.h"

#include "common/ctgrind.h"
#include "components/falcon/params.h"

namespace kv::falcon {

// Packs polynomials of 2^logn coefficients into bytes and back, most significant bit first. The
// coders share one scheme: bits enter at the low end of a 32-bit accumulator, acc_len counts those
// still pending, and stale bits above them are masked or truncated away instead of cleared. Sizes
// come back as the result, with 0 for failure, when the output may already be partly written. The
// mod q encoder checks neither its buffer nor its input, so a coefficient of 2^14 or more would
// corrupt its neighbour.
size_t modq_encode(uint8_t *out, const uint16_t *x, unsigned logn) {
    const size_t n = size_t{1} << logn;
    uint32_t acc = 0;
    unsigned acc_len = 0;
    size_t pos = 0;
    for (size_t j = 0; j < n; j++) {
        acc = (acc << 14) | x[j];
        acc_len += 14;
        while (acc_len >= 8) {
            acc_len -= 8;
            out[pos++] = static_cast<uint8_t>(acc >> acc_len);
        }
    }
    if (acc_len > 0) out[pos++] = static_cast<uint8_t>(acc << (8 - acc_len));
    return pos;
}

size_t modq_decode(uint16_t *x, unsigned logn, const uint8_t *in, size_t in_len) {
    const size_t n = size_t{1} << logn;
    const size_t need = (14 * n + 7) / 8;
    if (in_len < need) return 0;
    uint32_t acc = 0;
    unsigned acc_len = 0;
    size_t pos = 0, j = 0;
    while (j < n) {
        acc = (acc << 8) | in[pos++];
        acc_len += 8;
        // A coefficient is wider than a byte, so one byte completes at most one and a plain if is
        // enough. For n = 512 the loop reads 896 bytes.
        if (acc_len >= 14) {
            acc_len -= 14;
            uint32_t w = (acc >> acc_len) & 0x3FFF;
            if (w >= Q) return 0;
            x[j++] = static_cast<uint16_t>(w);
        }
    }
    // Nonzero padding is refused, otherwise several byte strings would decode to the same
    // polynomial.
    if ((acc & ((1u << acc_len) - 1)) != 0) return 0;
    return need;
}

size_t trim_i8_encode(uint8_t *out, size_t out_len, const int8_t *x, unsigned logn, unsigned bits) {
    const size_t n = size_t{1} << logn;
    if (out_len < (n * bits + 7) / 8) return 0;
    const int32_t maxv = (1 << (bits - 1)) - 1;
    const uint32_t mask = (1u << bits) - 1;
    // Range failures are gathered in bad and tested only after the loop, so neither timing nor
    // branches show which coefficient failed. With bits = 6, maxv is 31: v = -32 gives v + maxv =
    // -1, which as unsigned exceeds 62 and sets bad.
    uint32_t bad = 0, acc = 0;
    unsigned acc_len = 0;
    size_t pos = 0;
    for (size_t j = 0; j < n; j++) {
        int32_t v = x[j];
        // |v| > maxv  <=>  v + maxv, taken as unsigned, exceeds 2 maxv
        bad |= static_cast<uint32_t>(
            (static_cast<uint64_t>(2 * maxv) - static_cast<uint32_t>(v + maxv)) >> 63);
        acc = (acc << bits) | (static_cast<uint32_t>(v) & mask);
        acc_len += bits;
        while (acc_len >= 8) {
            acc_len -= 8;
            out[pos++] = static_cast<uint8_t>(acc >> acc_len);
        }
    }
    if (acc_len > 0) out[pos++] = static_cast<uint8_t>(acc << (8 - acc_len));
    KV_PUBLIC(&bad, sizeof bad);  // whether the key encodes at all
    return bad ? 0 : pos;
}

size_t trim_i8_decode(int8_t *x, unsigned logn, unsigned bits, const uint8_t *in, size_t in_len) {
    const size_t n = size_t{1} << logn;
    const size_t need = (n * bits + 7) / 8;
    if (in_len < need) return 0;
    const uint32_t mask = (1u << bits) - 1, excluded = 1u << (bits - 1);
    uint32_t bad = 0, acc = 0;
    unsigned acc_len = 0;
    size_t pos = 0, j = 0;
    while (j < n) {
        acc = (acc << 8) | in[pos++];
        acc_len += 8;
        // With bits below 8 one byte can complete two coefficients, hence a loop; the test on j
        // keeps leftover bits from being stored past the end of x.
        while (acc_len >= bits && j < n) {
            acc_len -= bits;
            uint32_t w = (acc >> acc_len) & mask;
            // The pattern 100..0 is the one the encoder never produces. With bits = 6, w = 0x20 is
            // flagged, while w = 0x3F decodes to 63 - 64 = -1.
            bad |= ((w ^ excluded) - 1) >> 31;  // 1 when w == excluded
            // sign extension: subtract 2^bits when the top bit is set
            int32_t v = static_cast<int32_t>(w) - static_cast<int32_t>((w & excluded) << 1);
            x[j++] = static_cast<int8_t>(v);
        }
    }
    KV_PUBLIC(&bad, sizeof bad);  // whether the key is well-formed
    return bad ? 0 : need;
}

size_t comp_encode(uint8_t *out, size_t out_len, const int16_t *x, unsigned logn) {
    const size_t n = size_t{1} << logn;
    for (size_t j = 0; j < n; j++) {
        // This bound also protects the accumulator: k is at most 15, so 7 pending bits plus 8 plus
        // 16 make 31, which still fits in 32.
        if (x[j] < -S2_MAX || x[j] > S2_MAX) return 0;
    }
    uint32_t acc = 0;
    unsigned acc_len = 0;
    size_t pos = 0;
    for (size_t j = 0; j < n; j++) {
        int32_t v = x[j];
        uint32_t w = v < 0 ? static_cast<uint32_t>(-v) : static_cast<uint32_t>(v);
        // sign bit and the 7 low bits, then (w >> 7) zeros and a one
        acc = (acc << 8) | (v < 0 ? 0x80u : 0u) | (w & 0x7F);
        acc_len += 8;
        // For v = -300, w is 300: the byte is 0x80 | 44 = 0xAC and k = 2, so 001 follows, 11 bits
        // in total.
        unsigned k = w >> 7;
        acc <<= k + 1;
        acc |= 1;
        acc_len += k + 1;
        while (acc_len >= 8) {
            acc_len -= 8;
            if (pos >= out_len) return 0;
            out[pos++] = static_cast<uint8_t>(acc >> acc_len);
        }
    }
    if (acc_len > 0) {
        if (pos >= out_len) return 0;
        out[pos++] = static_cast<uint8_t>(acc << (8 - acc_len));
    }
    return pos;
}

// Predicts without branching on the coefficients whether comp_encode would succeed with out_len
// bytes, returning 1 or 0. The cost per coefficient must stay in step with that encoder: 8 bits, w
// >> 7 zeros and a one.
uint32_t comp_fits(const int16_t *x, unsigned logn, size_t out_len) {
    const size_t n = size_t{1} << logn;
    uint64_t bits = 0, over = 0;
    for (size_t j = 0; j < n; j++) {
        const int64_t v = x[j];
        const uint64_t sign = static_cast<uint64_t>(v >> 63);  // all ones when v < 0
        const uint64_t w = (static_cast<uint64_t>(v) ^ sign) - sign;
        over |= static_cast<uint64_t>(S2_MAX) - w;  // top bit set when w > 2047
        bits += 9 + (w >> 7);
    }
    // bits <= 8 out_len  <=>  8 out_len - bits does not borrow (both below 2^40)
    const uint64_t room = static_cast<uint64_t>(out_len) * 8 - bits;
    return static_cast<uint32_t>(((over | room) >> 63) ^ 1);
}

size_t comp_decode(int16_t *x, unsigned logn, const uint8_t *in, size_t in_len) {
    const size_t n = size_t{1} << logn;
    uint32_t acc = 0;
    unsigned acc_len = 0;
    size_t pos = 0;
    for (size_t j = 0; j < n; j++) {
        if (pos >= in_len) return 0;
        acc = (acc << 8) | in[pos++];
        // Up to 7 bits may be pending from the previous coefficient, so the sign and low bits can
        // straddle two input bytes.
        uint32_t b = acc >> acc_len;
        uint32_t s = b & 0x80, m = b & 0x7F;
        for (;;) {
            if (acc_len == 0) {
                if (pos >= in_len) return 0;
                acc = (acc << 8) | in[pos++];
                acc_len = 8;
            }
            acc_len--;
            if ((acc >> acc_len) & 1) break;
            m += 128;
            // Caps the run of zeros: from m = 127, fifteen zeros reach 2047 and a sixteenth is
            // refused.
            if (m > static_cast<uint32_t>(S2_MAX)) return 0;
        }
        // Minus zero is refused because zero already has an encoding with the sign bit clear.
        if (s && m == 0) return 0;
        x[j] = static_cast<int16_t>(s ? -static_cast<int32_t>(m) : static_cast<int32_t>(m));
    }
    // Only the unused bits of the last byte read are checked here; pos tells the caller where the
    // encoding ended, and bytes beyond it are not examined.
    if ((acc & ((1u << acc_len) - 1)) != 0) return 0;
    return pos;
}

}  // namespace kv::falcon
