// The x86-64 kernels of the arithmetic modulo q = 61441 (twins of the
// portable kernels of components/hawk/modq16.h, same contracts, identical
// results); reached only through the dispatching entry points, when
// cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"

namespace kv::hawk::q16 {

#if KV_HAVE_AVX2_KERNELS
// logn >= 5.
void q16_ntt_avx2(uint16_t *a, unsigned logn);
void q16_intt_avx2(uint16_t *a, unsigned logn);
// count a multiple of 16.
void q16_mul_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count);
void q16_sub_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count);
#endif

}  // namespace kv::hawk::q16
