// Keccak-f[1600] (FIPS 202 section 3.3) and the sponge's block absorption
// compiled for BMI1/BMI2: the same body as the portable permutation, in the
// plain form, where the compiler uses andn for chi's (~b & c) and rorx for
// the rotations (no copy before each rotate).
#include "components/keccak/f1600_body.h"
#include "components/keccak/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
namespace kv::keccak {

KV_TARGET_AVX2 void f1600_bmi2(uint64_t st[25]) { f1600_body<false>(st); }

KV_TARGET_AVX2 size_t absorb_blocks_bmi2(uint64_t st[25], const uint8_t *in, size_t len, uint32_t rate) {
    return absorb_blocks_body<false>(st, in, len, rate);
}

}  // namespace kv::keccak
#endif
