// The AVX2 kernels of ML-DSA's NTT arithmetic, twins of the portable kernels
// in ntt.cpp (same contracts, bit-identical outputs). Reached only through the
// dispatching entry points of ntt.h, when cpu::use_avx2() holds.
#pragma once
#include <cstdint>

#include "common/cpu.h"

namespace kv::mldsa {

#if KV_HAVE_AVX2_KERNELS
void ntt_kernel_avx2(int32_t a[256]);
void invntt_kernel_avx2(int32_t a[256]);
void pointwise_kernel_avx2(int32_t out[256], const int32_t a[256], const int32_t b[256]);
void row_product_kernel_avx2(int32_t out[256], const int32_t *a, const int32_t *v, int n);
#endif

}  // namespace kv::mldsa
