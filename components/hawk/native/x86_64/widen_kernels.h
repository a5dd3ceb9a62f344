// The x86-64 kernels of components/hawk/widen.h (twins of the portable
// kernels, same contracts and words); reached only through the dispatching
// entry points, when cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"

namespace kv::hawk {

#if KV_HAVE_AVX2_KERNELS
void widen16_residues_avx2(uint32_t *a, size_t n, uint32_t p);
void widen16_shift_avx2(int32_t *a, size_t n, unsigned shift);
void w_from_s_avx2(int16_t *a, const uint8_t *h, size_t n);
void w0_residues_avx2(uint32_t *a, const int16_t *s0, const uint8_t *h0, size_t from, size_t count, uint32_t p);
#endif

}  // namespace kv::hawk
