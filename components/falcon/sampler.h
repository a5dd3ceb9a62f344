// Gaussian sampling over the integers (Falcon specification v1.2, section
// 3.9.3): BaseSampler, ApproxExp, BerExp and SamplerZ (Algorithms 12 to 15),
// reading UniformBits as whole bytes of a ByteSource (multi-byte values
// big-endian).
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/falcon/prng.h"

namespace kv::falcon {

// BaseSampler: z0 in [0, 18] from 72 uniform bits, constant time.
int32_t base_sampler(ByteSource &src);
// ApproxExp: an integer approximation of 2^63 ccs exp(-x), x in [0, ln 2],
// ccs in [0, 1]. Constant time.
uint64_t approx_exp(double x, double ccs);
// BerExp: 1 with probability about ccs exp(-x), x >= 0. The loop over the
// random bytes stops at the first that differs (allowed to vary in time).
[[nodiscard]] int ber_exp(ByteSource &src, double x, double ccs);
// SamplerZ: an integer distributed as D_{Z, mu, sigma'} with isigma = 1/sigma'
// and sigma' in [sigma_min, sigma_max]. Only the number of rejection rounds
// depends on the secret inputs. Chooses the AVX2 twin where the processor
// has it, the portable twin otherwise (identical results and bytes read;
// native/x86_64/kernels.h).
int32_t sampler_z(ByteSource &src, double mu, double isigma, double sigma_min);

}  // namespace kv::falcon
