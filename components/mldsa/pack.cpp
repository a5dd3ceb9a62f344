// Portable bit packing of the key fields of ML-DSA (FIPS 204 Algorithms
// 16-19) and the entry points that choose between it and the AVX2 twins.
#include "components/mldsa/pack.h"

#include "common/cpu.h"
#include "components/mldsa/encoding.h"
#include "components/mldsa/native/x86_64/kernels.h"

namespace kv::mldsa {

template <int BITS, int32_t B, int SIGN>
void pack_portable(uint8_t *out, const int32_t w[N]) {
    // The value B + SIGN * w[i] must lie in [0, 2^BITS), because the cast turns a negative one
    // into a huge unsigned number. With <3, 2, -1>, w = -2 is stored as 4 and w = 2 as 0.
    detail::pack_bits<BITS>(out, [w](int i) { return static_cast<uint32_t>(B + SIGN * w[i]); });
}

template <int BITS, int32_t B, int SIGN>
void unpack_portable(int32_t w[N], const uint8_t *in) {
    // SIGN is 1 or -1 and so its own inverse, which is why the same factor undoes pack. Nothing is
    // rejected here: with <3, 2, -1>, v = 7 decodes to -5, outside [-2, 2].
    detail::unpack_bits<BITS>(in, [w](int i, uint32_t v) { w[i] = SIGN * (static_cast<int32_t>(v) - B); });
}

template <int BITS, int32_t B, int SIGN>
void pack(uint8_t *out, const int32_t w[N]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return pack_avx2<BITS, B, SIGN>(out, w);
#endif
    pack_portable<BITS, B, SIGN>(out, w);
}

template <int BITS, int32_t B, int SIGN>
void unpack(int32_t w[N], const uint8_t *in) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return unpack_avx2<BITS, B, SIGN>(w, in);
#endif
    unpack_portable<BITS, B, SIGN>(w, in);
}

// The templates are defined only in this file, so a caller with a new (BITS, B, SIGN) fails to
// link until it is listed here.
#define KV_MLDSA_PACK(BITS, B, SIGN)                                                 \
    template void pack<BITS, B, SIGN>(uint8_t *, const int32_t *);          \
    template void pack_portable<BITS, B, SIGN>(uint8_t *, const int32_t *); \
    template void unpack<BITS, B, SIGN>(int32_t *, const uint8_t *);        \
    template void unpack_portable<BITS, B, SIGN>(int32_t *, const uint8_t *);
KV_MLDSA_PACK(3, 2, -1)
KV_MLDSA_PACK(4, 4, -1)
KV_MLDSA_PACK(13, 4096, -1)
KV_MLDSA_PACK(10, 0, 1)

}  // namespace kv::mldsa
