// Products with ML-DSA's challenge from its nonzero coefficients (FIPS 204
// Algorithm 7, c s1 and c s2): the portable kernel and the entry point that
// chooses between it and the AVX2 twin.
#include "components/mldsa/challenge.h"

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/mldsa/native/x86_64/kernels.h"

namespace kv::mldsa {

void make_shift_table(ShiftTable &t, const int32_t s[N]) {
    for (int i = 0; i < N; i++) {
        t.d[i] = static_cast<int16_t>(-s[i]);
        t.d[N + i] = static_cast<int16_t>(s[i]);
    }
}

void challenge_product_portable(int32_t out[N], const uint8_t *pos, const int8_t *sign, int n, const ShiftTable &t) {
    int32_t acc[N] = {};
    for (int k = 0; k < n; k++) {
        const int16_t *shifted = t.d + N - pos[k];
        if (sign[k] > 0) {
            for (int i = 0; i < N; i++) acc[i] += shifted[i];
        } else {
            for (int i = 0; i < N; i++) acc[i] -= shifted[i];
        }
    }
    for (int i = 0; i < N; i++) out[i] = acc[i];
    secure_zero(acc, sizeof acc);
}

void challenge_product(int32_t out[N], const uint8_t *pos, const int8_t *sign, int n, const ShiftTable &t) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return challenge_product_avx2(out, pos, sign, n, t);
#endif
    challenge_product_portable(out, pos, sign, n, t);
}

}  // namespace kv::mldsa
