// ffSampling compiled for AVX2 (twin of ff_sampling_portable,
// components/falcon/native/x86_64/kernels.h): the body of
// components/falcon/ffsampling_body.h, its loops vectorised by the compiler
// over wider registers, with the body of SamplerZ's AVX2 twin
// (components/falcon/sampler_body.h and its 24-bit-limb BaseSampler)
// inlined into the leaves. Same operations in the same order, same bytes
// read.
#include "components/falcon/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include "components/falcon/native/x86_64/base_sampler_avx2.h"
#include "components/falcon/sampler_body.h"

#define KV_FFS_TARGET KV_TARGET_AVX2
#include "components/falcon/ffsampling_body.h"

namespace kv::falcon {

KV_TARGET_AVX2 int ff_sampling_avx2(ByteSource &src, const LeafParams &lp, double *t0, double *t1,
                                    const double *g00, double *g01, double *g11, unsigned logn, double *tmp) {
    return ff_sampling_body(src, lp, t0, t1, g00, g01, g11, logn, tmp,
                            [](ByteSource &s, double mu, double isigma, double sigma_min) KV_TARGET_AVX2 {
                                return sampler_z_body(s, mu, isigma, sigma_min, [](const uint8_t *u) KV_TARGET_AVX2 {
                                    return rcdt_count_avx2(u);
                                });
                            });
}

}  // namespace kv::falcon
#endif
