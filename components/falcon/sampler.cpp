// BaseSampler, ApproxExp, BerExp and SamplerZ (Falcon specification v1.2,
// Algorithms 12 to 15, Table 3.1 and the list C of section 3.9.3): the
// portable twins and the dispatcher of SamplerZ (bodies in sampler_body.h).
#include "components/falcon/sampler.h"

#include "common/cpu.h"
#include "components/falcon/native/x86_64/kernels.h"
#include "components/falcon/sampler_body.h"

namespace kv::falcon {

int32_t base_sampler_portable(const uint8_t u[9]) { return rcdt_count_body(u); }

int32_t base_sampler(ByteSource &src) {
    uint8_t u[9];
    for (int k = 0; k < 9; k++) u[k] = source_byte(src);
    return base_sampler_portable(u);
}

uint64_t approx_exp(double x, double ccs) { return approx_exp_body(x, ccs); }

int ber_exp(ByteSource &src, double x, double ccs) { return ber_exp_body(src, x, ccs); }

int32_t sampler_z_portable(ByteSource &src, double mu, double isigma, double sigma_min) {
    return sampler_z_body(src, mu, isigma, sigma_min, [](const uint8_t *u) { return rcdt_count_body(u); });
}

int32_t sampler_z(ByteSource &src, double mu, double isigma, double sigma_min) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return sampler_z_avx2(src, mu, isigma, sigma_min);
#endif
    return sampler_z_portable(src, mu, isigma, sigma_min);
}

}  // namespace kv::falcon
