// Falcon's SamplerZ compiled for AVX2 (twin of sampler_z_portable,
// components/falcon/native/x86_64/kernels.h): the body of
// components/falcon/sampler_body.h with BaseSampler's comparison against
// the 18 table entries done side by side (base_sampler_avx2.h). Same bytes,
// same count.
#include "components/falcon/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include "components/falcon/native/x86_64/base_sampler_avx2.h"
#include "components/falcon/sampler_body.h"

namespace kv::falcon {

KV_TARGET_AVX2 int32_t base_sampler_avx2(const uint8_t u[9]) { return rcdt_count_avx2(u); }

KV_TARGET_AVX2 int32_t sampler_z_avx2(ByteSource &src, double mu, double isigma, double sigma_min) {
    return sampler_z_body(src, mu, isigma, sigma_min, [](const uint8_t *u) KV_TARGET_AVX2 { return rcdt_count_avx2(u); });
}

}  // namespace kv::falcon
#endif
