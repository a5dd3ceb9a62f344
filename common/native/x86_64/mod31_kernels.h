// The x86-64 kernels of common/mod31.h: NTT, inverse NTT, pointwise and
// scalar products in AVX2, twins of the portable kernels (same contracts,
// bit-identical outputs). Reached only through the dispatching entry points,
// when cpu::use_avx2() holds; the transforms need logn >= 4.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "common/mod31.h"

namespace kv::mod31 {

#if KV_HAVE_AVX2_KERNELS
void ntt_avx2(uint32_t *a, unsigned logn, const uint32_t *gm, const Prime &m);
void intt_avx2(uint32_t *a, unsigned logn, const uint32_t *igm, const Prime &m);
void mul_pointwise_avx2(uint32_t *a, const uint32_t *b, size_t count, const Prime &m);
void mul_scalar_avx2(uint32_t *a, uint32_t b, size_t count, const Prime &m);
#endif

}  // namespace kv::mod31
