// Golomb-Rice decoding (components/hawk/golomb_rice.h): the portable kernel
// over the shared body of components/hawk/golomb_rice_decode.h, and the entry
// point that chooses its AVX2 twin.
#include "common/cpu.h"
#include "components/hawk/golomb_rice.h"
#include "components/hawk/golomb_rice_decode.h"
#include "components/hawk/native/x86_64/kernels.h"

namespace kv::hawk {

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
    if (cpu::use_avx2()) return gr_decode_avx2(r, a, k, low, L);
#endif
    return gr_decode_portable(r, a, k, low, L);
}

}  // namespace kv::hawk
