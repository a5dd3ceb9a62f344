// Point encoding (ge_tobytes.h) on the portable representation, and the
// dispatcher between it and the x86-64 twin.
#include "components/ed25519/ge_tobytes.h"

#include "components/ed25519/native/x86_64/kernels.h"

namespace kv::ed25519 {

void ge_tobytes_portable(uint8_t s[32], const ge_p2 *h) { encode_point(s, h->X, h->Y, h->Z); }

void ge_tobytes(uint8_t s[32], const ge_p2 *h) {
#if KV_HAVE_AVX2_KERNELS
    if (use_bmi2_adx()) return ge_tobytes_bmi2(s, h);
#endif
    ge_tobytes_portable(s, h);
}

void ge_p3_tobytes(uint8_t s[32], const ge_p3 *h) {
    ge_p2 p;
    ge_p3_to_p2(p, *h);
    ge_tobytes(s, &p);
    secure_zero(&p, sizeof p);
}

}  // namespace kv::ed25519
