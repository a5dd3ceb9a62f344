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
// logn >= 7.
void q16_ntt_avx2(uint16_t *a, unsigned logn);
void q16_intt_avx2(uint16_t *a, unsigned logn);
void q16_ntt_mul_avx2(uint16_t *a, const uint16_t *m, unsigned logn);
void q16_ntt_mul_sub_avx2(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn);
// count a multiple of 16.
void q16_mul_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count);
void q16_sub_pointwise_avx2(uint16_t *a, const uint16_t *b, size_t count);
// n a multiple of 16.
void q16_load8_lower_avx2(uint16_t *a, size_t n);
void q16_load8_upper_avx2(uint16_t *a, size_t n);
void q16_load8_avx2(uint16_t *a, const int8_t *src, size_t n);
// logn >= 4.
void q16_centre_scaled_avx2(uint16_t *x, unsigned logn);
#endif

}  // namespace kv::hawk::q16
