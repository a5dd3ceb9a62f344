// The x86-64 kernels of HAWK, twins of portable kernels (same contracts,
// bit-identical outputs); reached only through the dispatching entry points,
// when cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "components/hawk/s1_kernel.h"
#include "components/hawk/sampler_kernel.h"

namespace kv::hawk {

#if KV_HAVE_AVX2_KERNELS
// Twin of sample_groups_portable (components/hawk/sampler_kernel.h).
void sample_groups_avx2(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1, int8_t *d);
// Twins of fx_fft_portable and fx_ifft_portable (components/hawk/fxfft.h); logn >= 5.
void fx_fft_avx2(int32_t *a, unsigned logn);
void fx_ifft_avx2(int32_t *a, unsigned logn);
// Twin of gf2_mul_acc_portable (components/hawk/poly2.h), PCLMULQDQ; nw = 8 or 16.
void gf2_mul_acc_avx2(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw);
// Twin of gf2_mul2_acc_portable; nw = 8 or 16.
void gf2_mul2_acc_avx2(uint64_t *acc, const uint64_t *a1, const uint64_t *b1, const uint64_t *a2,
                       const uint64_t *b2, size_t nw);
// Twin of centred_counts_portable (components/hawk/regen_fg.h).
void centred_counts_avx2(const uint64_t *w, size_t words, unsigned b, int8_t *out);
// Twin of make_s1_portable (components/hawk/s1_kernel.h).
[[nodiscard]] uint32_t make_s1_avx2(const int16_t *w1, const uint8_t *h1, size_t n, unsigned low, unsigned high,
                                    size_t cap_bits, int16_t *s1);
#endif

}  // namespace kv::hawk
