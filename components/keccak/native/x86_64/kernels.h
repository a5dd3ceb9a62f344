// The twins of Keccak's dispatched operations: for each operation op
// (declared with its contract in the header named below), op_portable
// (every build) and op_bmi2 or op_avx2 (built where KV_HAVE_AVX2_KERNELS, run
// only when cpu::use_avx2() holds, which includes BMI1/BMI2). The twins of
// an operation give identical results for every input within the bounds
// stated here; the dispatcher (op) is their only caller besides the twin
// tests. The vector twins are declared on every build, so that the twin
// tests compile everywhere; they are defined only where the vector kernels
// are built.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"

namespace kv::keccak {

struct State4;

// f1600 (keccak.h, keccak.cpp; f1600_bmi2.cpp): any state. The BMI twin is
// the same body in the plain form (andn, rorx), the portable one in the
// lane-complementing form on x86-64.
void f1600_portable(uint64_t st[25]);
KV_TARGET_AVX2 void f1600_bmi2(uint64_t st[25]);
// absorb_blocks (keccak.h, keccak.cpp; f1600_bmi2.cpp): any state and input
// bytes, any len, any rate (only 168, 136 and 72 take blocks).
[[nodiscard]] size_t absorb_blocks_portable(uint64_t st[25], const uint8_t *in, size_t len, uint32_t rate);
[[nodiscard]] KV_TARGET_AVX2 size_t absorb_blocks_bmi2(uint64_t st[25], const uint8_t *in, size_t len,
                                                       uint32_t rate);

// f1600x4 (keccak4.h, keccak4.cpp; f1600x4_avx2.cpp): any four states.
// f1600x4_avx2 chooses between its two forms (cpu::slow_vector_shifts):
// plain shifts, and fewer shifts and stores at the cost of 16-bit multiplies
// and shuffles; both are twins of f1600x4_portable.
void f1600x4_portable(State4 &s);
void f1600x4_avx2(State4 &s);
KV_TARGET_AVX2 void f1600x4_avx2_shifts(State4 &s);
KV_TARGET_AVX2 void f1600x4_avx2_muls(State4 &s);
// store_lanes4 (keccak4.h, keccak4.cpp; lanes4_avx2.cpp): any state, n <= 25
// lanes, outputs at any offset and alignment (8 n bytes each).
void store_lanes4_portable(const State4 &s, uint8_t *const out[4], size_t off, unsigned n);
KV_TARGET_AVX2 void store_lanes4_avx2(const State4 &s, uint8_t *const out[4], size_t off, unsigned n);

}  // namespace kv::keccak
