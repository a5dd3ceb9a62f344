// The 16-bit NTT prime of HAWK signing, q = 61441 (= 30 * 2^11 + 1): w1 =
// f d1 - g d0 is computed modulo q in 16-bit words with the shared
// arithmetic of common/modq16.h, which is exact enough (sign.cpp states the
// bound): every coefficient of an accepted w1 is recovered exactly, and
// every coefficient out of the accepted range stays out of it. The slot
// order is that of components/hawk/modp.h.
#pragma once
#include "common/modq16.h"

namespace kv::hawk {

// 11 is the least quadratic non-residue modulo q, so 11^((q-1)/2048) is a
// primitive 2048-th root of unity.
using ModQ = modq16::Modulus<61441, pow_mod(11, (61441 - 1) / 2048, 61441)>;

}  // namespace kv::hawk
