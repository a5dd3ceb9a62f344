// Bit packing of the key fields of ML-DSA (FIPS 204 Algorithms 16-19 for
// widths up to 13 bits: s1 and s2 at 3 or 4 bits, t0 at 13, t1 at 10) on
// raw arrays. Each value is stored as B + SIGN w (SimpleBitPack: B = 0,
// SIGN = 1; BitPack(w, a, B): SIGN = -1). These entry points dispatch to the
// AVX2 twins where the processor has them, otherwise to the portable twins
// (bit-identical results; both in native/x86_64/kernels.h, the tests
// compare them).
#pragma once
#include <cstdint>

#include "components/mldsa/params.h"

namespace kv::mldsa {

// out <- the 256 values B + SIGN w_i of BITS bits each (each must fit): 32
// BITS bytes.
template <int BITS, int32_t B, int SIGN>
void pack(uint8_t *out, const int32_t w[N]);

// w_i <- SIGN (v_i - B) for the 256 values v_i of BITS bits in 32 BITS bytes
// (the inverse of pack; total, no range check).
template <int BITS, int32_t B, int SIGN>
void unpack(int32_t w[N], const uint8_t *in);

}  // namespace kv::mldsa
