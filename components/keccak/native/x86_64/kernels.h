// The x86-64 kernels of Keccak-f[1600]: the single permutation and the block
// absorption compiled for BMI1/BMI2, the four-way permutation and the output
// of the four-way state in AVX2. Each is the twin of a
// portable function in keccak.cpp / keccak4.cpp and gives identical results;
// callers reach them only through the dispatching entry points, when
// cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"

namespace kv::keccak {

struct State4;

#if KV_HAVE_AVX2_KERNELS
void f1600_bmi2(uint64_t st[25]);
// Twin of absorb_blocks_portable (keccak.h).
size_t absorb_blocks_bmi2(uint64_t st[25], const uint8_t *in, size_t len, unsigned rate);
void f1600x4_avx2(State4 &s);
// The two forms f1600x4_avx2 chooses between (cpu::slow_vector_shifts): plain
// shifts, and fewer shifts and stores at the cost of 16-bit multiplies and
// shuffles.
void f1600x4_avx2_shifts(State4 &s);
void f1600x4_avx2_muls(State4 &s);
// Twin of store_lanes4_portable (keccak4.h).
void store_lanes4_avx2(const State4 &s, uint8_t *const out[4], size_t off, unsigned n);
#endif

}  // namespace kv::keccak
