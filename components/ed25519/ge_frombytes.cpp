// Point decoding (ge_frombytes.h) on the portable representation, and the
// dispatcher between it and the x86-64 twin.
#include "components/ed25519/ge_frombytes.h"

#include "components/ed25519/native/x86_64/kernels.h"

namespace kv::ed25519 {

int ge_frombytes_negate_vartime_portable(ge_p3 *h, const uint8_t s[32]) { return frombytes_negate_vartime(*h, s); }

int ge_frombytes_negate_vartime(ge_p3 *h, const uint8_t s[32]) {
#if KV_HAVE_AVX2_KERNELS
    if (use_bmi2_adx()) return ge_frombytes_negate_vartime_bmi2(h, s);
#endif
    return ge_frombytes_negate_vartime_portable(h, s);
}

}  // namespace kv::ed25519
