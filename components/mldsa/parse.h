// The coefficient parsers of ML-DSA's samplers and decoders (FIPS 204
// Algorithms 14, 15, 19, 30 and 31) on raw arrays: RejNTTPoly's and
// RejBoundedPoly's rejection parsing, and BitUnpack of z / of the mask y.
// These are the only entry points: each dispatches to its AVX2 twin where
// the processor has one, otherwise to its portable twin (bit-identical
// results; both in native/x86_64/kernels.h, the tests compare them).
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/mldsa/params.h"

namespace kv::mldsa {

// RejNTTPoly's parsing (Algorithms 30 and 14): reads buf (len bytes, a
// multiple of 3) three bytes at a time and appends each candidate below q to
// c from index ctr, until c holds N coefficients. Returns the new count.
[[nodiscard]] int rej_uniform(int32_t *c, int ctr, const uint8_t *buf, size_t len);

// RejBoundedPoly's parsing (Algorithms 31 and 15) for eta = ETA (2 or 4):
// every byte gives its low, then its high half-byte; an accepted half-byte b
// appends eta - (b mod (2 eta + 1)) to c from index ctr, until c holds N
// coefficients. Returns the new count. The bytes are secret: only each
// half-byte's rejection decision steers the work.
template <int ETA>
[[nodiscard]] int rej_eta(int32_t *c, int ctr, const uint8_t *buf, size_t len);

// BitUnpack(in, gamma1 - 1, gamma1) with gamma1 = 2^GAMMA1_BITS (17 or 19):
// 256 values of GAMMA1_BITS + 1 bits, c_i = gamma1 - v_i in
// [-gamma1 + 1, gamma1]. Reads exactly 32 (GAMMA1_BITS + 1) bytes.
template <int GAMMA1_BITS>
void unpack_z(int32_t c[N], const uint8_t *in);

// SimpleBitUnpack(in, 2^10 - 1) scaled for verification: c_i = -t1_i 2^13
// (|c_i| < q) for the 256 values of 10 bits in 320 bytes.
void unpack_t1(int32_t c[N], const uint8_t *in);

}  // namespace kv::mldsa
