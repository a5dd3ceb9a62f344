// ffSampling with LDL* on the fly (Falcon specification v1.2, Algorithms 8,
// 9 and 11): the portable twin and the dispatcher (body in
// ffsampling_body.h).
#include "components/falcon/ffsampling.h"

#include "common/cpu.h"
#include "components/falcon/native/x86_64/kernels.h"

#define KV_FFS_TARGET
#include "components/falcon/ffsampling_body.h"

namespace kv::falcon {

int ff_sampling_portable(ByteSource &src, const LeafParams &lp, double *t0, double *t1, const double *g00,
                         double *g01, double *g11, unsigned logn, double *tmp) {
    return ff_sampling_body(src, lp, t0, t1, g00, g01, g11, logn, tmp,
                            [](ByteSource &s, double mu, double isigma, double sigma_min) {
                                return sampler_z_portable(s, mu, isigma, sigma_min);
                            });
}

int ff_sampling(ByteSource &src, const LeafParams &lp, double *t0, double *t1, const double *g00, double *g01,
                double *g11, unsigned logn, double *tmp) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return ff_sampling_avx2(src, lp, t0, t1, g00, g01, g11, logn, tmp);
#endif
    return ff_sampling_portable(src, lp, t0, t1, g00, g01, g11, logn, tmp);
}

}  // namespace kv::falcon
