// Golomb-Rice encoding and decoding of the HAWK document (sign bits, low
// parts, unary high parts), least significant bit first.
#include "components/hawk/golomb_rice.h"

namespace kv::hawk {

void BitWriter::put(unsigned bit) {
    if (pos >= cap_bits) {
        overflow = true;
        return;
    }
    buf[pos >> 3] = static_cast<uint8_t>(buf[pos >> 3] | ((bit & 1u) << (pos & 7)));
    pos++;
}

void BitWriter::put_bits(uint32_t v, unsigned count) {
    for (unsigned i = 0; i < count; i++) put((v >> i) & 1u);
}

bool BitReader::skip_zero_pad() {
    bool ok = true;
    while ((pos & 7) != 0) {
        if (pos >= len_bits) break;
        if (get() != 0) ok = false;
    }
    return ok;
}

void gr_encode(BitWriter &w, const int16_t *a, size_t k, unsigned low) {
    for (size_t i = 0; i < k; i++) w.put(a[i] < 0 ? 1u : 0u);
    const uint32_t lmask = (1u << low) - 1u;
    for (size_t i = 0; i < k; i++) {
        const int32_t v = a[i];
        const uint32_t m = static_cast<uint32_t>(v < 0 ? -v - 1 : v);
        w.put_bits(m & lmask, low);
    }
    for (size_t i = 0; i < k; i++) {
        const int32_t v = a[i];
        const uint32_t m = static_cast<uint32_t>(v < 0 ? -v - 1 : v);
        for (uint32_t z = m >> low; z > 0; z--) w.put(0);
        w.put(1);
        if (w.overflow) return;
    }
}

bool gr_decode(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L) {
    if (r.remaining() < k * (low + 1)) return false;
    const size_t sign_pos = r.pos;
    r.pos += k;
    // Low parts: k * low bits after the sign bits.
    for (size_t i = 0; i < k; i++) {
        uint32_t m = 0;
        for (unsigned j = 0; j < low; j++) m |= static_cast<uint32_t>(r.get()) << j;
        a[i] = static_cast<int16_t>(m);
    }
    const uint32_t zmax = 1u << (L - low);
    for (size_t i = 0; i < k; i++) {
        uint32_t z = 0;
        for (;;) {
            if (r.pos >= r.len_bits) return false;
            if (r.get() != 0) break;
            if (++z >= zmax) return false;
        }
        const uint32_t m = (z << low) | static_cast<uint32_t>(a[i]);
        const unsigned s = (r.buf[(sign_pos + i) >> 3] >> ((sign_pos + i) & 7)) & 1u;
        a[i] = static_cast<int16_t>(s ? -static_cast<int32_t>(m) - 1 : static_cast<int32_t>(m));
    }
    return true;
}

}  // namespace kv::hawk
