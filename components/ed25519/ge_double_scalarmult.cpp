// a A + b B (ge_double_scalarmult.h) on the portable representation, the
// dispatcher between it and the x86-64 twin, and the NAF recoding.
#include "components/ed25519/ge_double_scalarmult.h"

#include "components/ed25519/native/x86_64/kernels.h"

namespace kv::ed25519 {
namespace {

#include "components/ed25519/base_tables.inc"

}  // namespace

void wnaf(int8_t naf[kNafDigits], const uint8_t s[32], int w) {
    uint64_t k[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 32; i++) k[i / 8] |= static_cast<uint64_t>(s[i]) << (8 * (i % 8));
    const uint64_t window = (uint64_t{1} << w) - 1;
    const int64_t half = int64_t{1} << (w - 1);
    for (int i = 0; i < kNafDigits; i++) {
        naf[i] = 0;
        if (k[0] & 1) {
            int64_t d = static_cast<int64_t>(k[0] & window);
            if (d >= half) d -= int64_t{1} << w;
            naf[i] = static_cast<int8_t>(d);
            if (d > 0) {
                k[0] -= static_cast<uint64_t>(d);  // no borrow: d = k mod 2^w
            } else {
                uint64_t add = static_cast<uint64_t>(-d);
                for (int j = 0; j < 5 && add; j++) {
                    k[j] += add;
                    add = k[j] < add;
                }
            }
        }
        for (int j = 0; j < 4; j++) k[j] = (k[j] >> 1) | (k[j + 1] << 63);
        k[4] >>= 1;
    }
}

void ge_double_scalarmult_vartime_portable(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]) {
    double_scalarmult_vartime(*r, a, *A, b, kBaseOdd);
}

void ge_double_scalarmult_vartime(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]) {
#if KV_HAVE_AVX2_KERNELS
    if (use_bmi2_adx()) return ge_double_scalarmult_vartime_bmi2(r, a, A, b);
#endif
    ge_double_scalarmult_vartime_portable(r, a, A, b);
}

}  // namespace kv::ed25519
