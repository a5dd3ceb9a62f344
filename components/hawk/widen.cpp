// Conversions of decoded HAWK coefficients (components/hawk/widen.h): the
// portable kernels and the entry points that choose their AVX2 twins.
#include "components/hawk/widen.h"

#include "common/cpu.h"
#include "common/mod31.h"
#include "components/hawk/native/x86_64/kernels.h"

namespace kv::hawk {

// Source and destination are the same memory, so v is loaded before a[i] is stored. With n = 16,
// entry 15 is read from bytes 30-31 and written to bytes 60-63, above every entry still to be
// read.
void widen16_residues_portable(uint32_t *a, size_t n, uint32_t p) {
    const int16_t *src = reinterpret_cast<const int16_t *>(a);
    for (size_t i = n; i-- > 0;) {
        const int32_t v = src[i];
        a[i] = mod31::from_signed(v, p);
    }
}

void widen16_shift_portable(int32_t *a, size_t n, unsigned shift) {
    const int16_t *src = reinterpret_cast<const int16_t *>(a);
    for (size_t i = n; i-- > 0;) {
        const int32_t v = src[i];
        // The shift is done unsigned so that a negative entry wraps: -3 shifted by 4 becomes
        // 0xFFFFFFD0, which is -48.
        a[i] = static_cast<int32_t>(static_cast<uint32_t>(v) << shift);
    }
}

void w_from_s_portable(int16_t *a, const uint8_t *h, size_t n) {
    for (size_t i = 0; i < n; i++) {
        // Bits are taken from the low end of each byte: i = 10 reads bit 2 of h[1].
        const int32_t hb = (h[i >> 3] >> (i & 7)) & 1;
        // The result fits int16 while a[i] is in [-16383, 16384]; a[i] = -3 with bit 1 gives 7.
        a[i] = static_cast<int16_t>(hb - 2 * static_cast<int32_t>(a[i]));
    }
}

void w0_residues_portable(uint32_t *a, const int16_t *s0, const uint8_t *h0, size_t from, size_t count, uint32_t p) {
    for (size_t i = 0; i < count; i++) {
        // j indexes s0 and h0 while the output starts at a[0]: with from = 8, a[0] comes from
        // s0[8] and bit 0 of h0[1].
        const size_t j = from + i;
        const int32_t hb = (h0[j >> 3] >> (j & 7)) & 1;
        a[i] = mod31::from_signed(hb - 2 * static_cast<int32_t>(s0[j]), p);
    }
}

void widen16_residues(uint32_t *a, size_t n, uint32_t p) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return widen16_residues_avx2(a, n, p);
#endif
    widen16_residues_portable(a, n, p);
}

void widen16_shift(int32_t *a, size_t n, unsigned shift) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return widen16_shift_avx2(a, n, shift);
#endif
    widen16_shift_portable(a, n, shift);
}

void w_from_s(int16_t *a, const uint8_t *h, size_t n) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return w_from_s_avx2(a, h, n);
#endif
    w_from_s_portable(a, h, n);
}

void w0_residues(uint32_t *a, const int16_t *s0, const uint8_t *h0, size_t from, size_t count, uint32_t p) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return w0_residues_avx2(a, s0, h0, from, count, p);
#endif
    w0_residues_portable(a, s0, h0, from, count, p);
}

}  // namespace kv::hawk
