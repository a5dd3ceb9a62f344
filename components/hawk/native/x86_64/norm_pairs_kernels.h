// The x86-64 kernels of components/hawk/norm_pairs.h (twins of the portable
// kernels, same contracts and values); reached only through the dispatching
// entry points, when cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "components/hawk/modp.h"

namespace kv::hawk {

#if KV_HAVE_AVX2_KERNELS
void pairs_sq_add_avx2(uint32_t *C, const uint32_t *P, size_t n, const ModP &m);
[[nodiscard]] uint32_t dot_mont_avx2(const uint32_t *a, const uint32_t *b, size_t count, const ModP &m);
[[nodiscard]] uint32_t pairs_dot_avx2(const uint32_t *A, const uint32_t *W, size_t n, const ModP &m);
void pairs_cross_avx2(uint32_t *Y, const uint32_t *Z, uint32_t *V, size_t n, const ModP &m);
[[nodiscard]] bool batch_inverse_avx2(const uint32_t *Q, uint32_t *V, size_t count, const ModP &m);
#endif

}  // namespace kv::hawk
