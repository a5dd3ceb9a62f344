// The slot-wise part of the HAWK Q-norm (components/hawk/norm_check.cpp),
// after the NTTs: the batched inversion of q00's slots, d = w1 / q00,
// e = w0 + q01 d, and the sum over one slot of each adjoint pair (k, n-1-k)
// of q00 e e* + d w1*. The entry point chooses the AVX2 kernel
// (native/x86_64/) where the processor has it and the portable twin
// otherwise; both give the same values (every residue is canonical in
// [0, p), so the order of the modular products and sums does not show).
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/modp.h"

namespace kv::hawk {

// Q, A, E, C: the NTT slots (Montgomery form) of q00, q01, w0, w1; n a
// multiple of 8. Writes d into V and e into E, the sum (plain value) into *T.
// False when a slot of q00 is zero (q00 not invertible modulo p).
[[nodiscard]] bool norm_slots(const uint32_t *Q, const uint32_t *A, uint32_t *E, const uint32_t *C, uint32_t *V,
                              size_t n, const ModP &m, uint32_t *T);
[[nodiscard]] bool norm_slots_portable(const uint32_t *Q, const uint32_t *A, uint32_t *E, const uint32_t *C,
                                       uint32_t *V, size_t n, const ModP &m, uint32_t *T);

// 1 / x for x in Montgomery form (x^(p - 2)); 0 for x = 0.
uint32_t mont_inverse(uint32_t x, const ModP &m);

}  // namespace kv::hawk
