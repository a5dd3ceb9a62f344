// s1 of a HAWK signing attempt from w1 and h1 (see s1_kernel.h): the portable
// kernel and the dispatching entry point.
#include "components/hawk/s1_kernel.h"

#include "common/cpu.h"
#include "common/ct.h"
#include "components/hawk/native/x86_64/kernels.h"

namespace kv::hawk {

uint32_t make_s1_portable(const int16_t *w1, const uint8_t *h1, size_t n, unsigned low, unsigned high,
                          size_t cap_bits, int16_t *s1) {
    // Symmetry breaking: the sign of the first nonzero coefficient.
    uint32_t found = 0, negm = 0;
    for (size_t i = 0; i < n; i++) {
        const uint32_t v = static_cast<uint32_t>(int32_t{w1[i]});
        const uint32_t nz = ct::mask_nonzero32(v);
        const uint32_t neg = 0u - (v >> 31);
        negm |= ~found & nz & neg;
        found |= nz;
    }
    const int32_t sm = static_cast<int32_t>(negm);
    // s1 = (h1 - w1) / 2, its range and the length of its encoding.
    const int32_t lim = int32_t{1} << high;
    uint32_t out_of_range = 0;
    size_t enc_bits = n * (low + 2);
    for (size_t i = 0; i < n; i++) {
        const int32_t w = (int32_t{w1[i]} ^ sm) - sm;
        const int32_t hb = (h1[i >> 3] >> (i & 7)) & 1;
        const int32_t s = -((w - hb) >> 1);
        out_of_range |= (static_cast<uint32_t>(s + lim) | static_cast<uint32_t>(lim - 1 - s)) >> 31;
        enc_bits += static_cast<uint32_t>(s ^ (s >> 31)) >> low;
        s1[i] = static_cast<int16_t>(s);
    }
    return out_of_range | static_cast<uint32_t>((static_cast<uint64_t>(cap_bits) - enc_bits) >> 63);
}

uint32_t make_s1(const int16_t *w1, const uint8_t *h1, size_t n, unsigned low, unsigned high, size_t cap_bits,
                 int16_t *s1) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return make_s1_avx2(w1, h1, n, low, high, cap_bits, s1);
#endif
    return make_s1_portable(w1, h1, n, low, high, cap_bits, s1);
}

}  // namespace kv::hawk
