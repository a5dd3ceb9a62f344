// Golomb-Rice encoding and decoding of the HAWK document (sign bits, low
// parts, unary high parts), least significant bit first, a word at a time.
#include "components/hawk/golomb_rice.h"

#include "common/cpu.h"
#include "components/hawk/golomb_rice_decode.h"
#include "components/hawk/native/x86_64/kernels.h"


namespace kv::hawk {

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

uint64_t BitReader::window() const { return gr_bits_at(buf_, len_, pos_); }

bool gr_decode_portable(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L) {
    if (r.remaining() < k * (low + 1)) return false;
    const size_t sbit = r.bit_pos();
    size_t ubit = sbit + k * (low + 1);
    if (!gr_unary(r.data(), r.size_bytes(), ubit, a, k, L - low)) return false;
    gr_combine(r.data(), r.size_bytes(), sbit, a, k, low);
    r.advance(ubit - sbit);
    return true;
}

bool gr_decode(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return gr_decode_bmi2(r, a, k, low, L);
#endif
    return gr_decode_portable(r, a, k, low, L);
}

}  // namespace kv::hawk
