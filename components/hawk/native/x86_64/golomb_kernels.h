// The x86-64 twin of Golomb-Rice decoding (components/hawk/golomb_rice.h),
// same contract and results; reached only through gr_decode, when
// cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"
#include "components/hawk/golomb_rice.h"

namespace kv::hawk {

#if KV_HAVE_AVX2_KERNELS
// Twin of gr_decode_portable.
[[nodiscard]] bool gr_decode_bmi2(BitReader &r, int16_t *a, size_t k, unsigned low, unsigned L);
#endif

}  // namespace kv::hawk
