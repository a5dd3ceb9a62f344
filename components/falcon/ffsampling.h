// Fast Fourier sampling with the LDL* tree expanded on the fly (Falcon
// specification v1.2, Algorithms 8, 9 and 11; section 4.3): at each node the
// LDL* decomposition of the 2x2 Gram matrix is computed, its diagonal split
// into the children's Gram matrices, and the target sampled right subtree
// first. The leaves' sigma' = sigma / sqrt(D) feed SamplerZ.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/falcon/sampler.h"

namespace kv::falcon {

// Scratch doubles that ff_sampling needs at degree 2^logn.
constexpr size_t ffsampling_tmp_doubles(unsigned logn) { return (size_t{17} << logn) / 4 + 8; }

struct LeafParams {
    double inv_sigma;  // 1 / sigma of the parameter set
    double sigma_min;
};

// ffSampling over the tree of the Gram matrix G = [[g00, g01], [adj(g01), g11]].
// t0, t1: the target (n doubles each, FFT), replaced by the sample z0, z1
// (FFT of integer polynomials). g00, g11: the n/2 real FFT values of the
// self-adjoint diagonal (g00 kept, g11 destroyed); g01: n doubles, destroyed. tmp:
// ffsampling_tmp_doubles(logn) doubles. Returns 0, or -1 when some leaf's
// sigma' lay outside [sigma_min, sigma_max] (the basis is then not a Falcon
// key; sigma' was clamped into the range so that the sampler stayed defined).
[[nodiscard]] int ff_sampling(ByteSource &src, const LeafParams &lp, double *t0, double *t1, const double *g00, double *g01,
                double *g11, unsigned logn, double *tmp);

}  // namespace kv::falcon
