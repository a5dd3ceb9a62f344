// Golomb-Rice decoding with BMI1 / BMI2 (twin of gr_decode_portable,
// components/hawk/golomb_rice.h): the shared body of
// components/hawk/golomb_rice_decode.h compiled with shifts by register and
// trailing-zero counts of the newer instruction sets; same bits read, same
// values and verdict.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include "components/hawk/golomb_rice_decode.h"

namespace kv::hawk {

KV_TARGET_AVX2 bool gr_decode_bmi2(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L) {
    return gr_decode_body(r, a, k, low, L);
}

}  // namespace kv::hawk
#endif
