// The x86-64 kernels of Ed25519: the named group operations of ge.h computed
// on four 64-bit limbs with mulx/adcx/adox (fe64.h), on processors with BMI2
// and ADX, and the constant-time table lookup of the fixed-base
// multiplication in AVX2. Each is the twin of the portable operation of the
// same name with the suffix _portable (ge.h) and gives the same group
// element: the inputs and outputs are in the portable representation, the
// outputs equal mod p to the portable ones (encodings identical). Callers
// reach them only through the dispatchers of ge.h, when use_bmi2_adx()
// holds.
#pragma once
#include <cstdint>

#include "common/cpu.h"
#include "components/ed25519/ge.h"

#if KV_HAVE_AVX2_KERNELS
#include "components/ed25519/native/x86_64/fe64.h"
#endif

namespace kv::ed25519 {

#if KV_HAVE_AVX2_KERNELS
template <>
struct Curve<fe64> {
    static constexpr fe64 d = fe64_pack_reduced(kD);
    static constexpr fe64 d2 = fe64_pack_reduced(kD2);
    static constexpr fe64 sqrtm1 = fe64_pack_reduced(kSqrtM1);
};

// True when these kernels may run: cpu::use_avx2() (AVX2, BMI1, BMI2, the
// portable path not forced) and the processor has ADX. Constant for the life
// of the process (except through the test hook of cpu.h).
[[nodiscard]] bool use_bmi2_adx();
#if defined(KV_TEST_HOOKS)
// Test builds only: treat the processor as having ADX (on = true) or restore
// the detected value. For valgrind, which runs adcx/adox but clears the ADX
// bit of cpuid, so that its constant-time checks cover these kernels.
void assume_adx_for_testing(bool on);
#endif

// Bounds as for the portable twins in ge.h: a[31] <= 127 for the fixed base;
// any 256-bit scalars for the double multiplication; A, h with limbs below
// 2^63 (every output of this component qualifies).
void ge_scalarmult_base_bmi2(ge_p3 *h, const uint8_t a[32]);
void ge_double_scalarmult_vartime_bmi2(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]);
[[nodiscard]] int ge_frombytes_negate_vartime_bmi2(ge_p3 *h, const uint8_t s[32]);
void ge_tobytes_bmi2(uint8_t s[32], const ge_p2 *h);

// Twin of select_row (ge_scalarmult_base.h) on fe64 rows: t <- b row[|b|-1]
// (negated for b < 0, the identity for b = 0), -8 <= b <= 8, reading every
// entry whatever b.
void select_row_avx2(GePrecomp<fe64> &t, const GePrecomp<fe64> row[8], int8_t b);
#endif

}  // namespace kv::ed25519
