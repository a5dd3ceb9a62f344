// The x86-64 twins of Golomb-Rice encoding and decoding
// (components/hawk/golomb_rice.h), same contracts and results; reached only
// through gr_encode and gr_decode, when cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "components/hawk/golomb_rice.h"

namespace kv::hawk {

#if KV_HAVE_AVX2_KERNELS
// Twin of gr_decode_portable.
[[nodiscard]] bool gr_decode_bmi2(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L);
// Twin of gr_encode_portable; k a multiple of 32, low <= 14.
void gr_encode_avx2(BitWriter &w, const int16_t *a, size_t k, unsigned low);
#endif

}  // namespace kv::hawk
