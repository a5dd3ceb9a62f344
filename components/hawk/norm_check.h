// The Q-norm test of HAWK verification (HAWK document, "Norm check"): for
// p in (p1, p2), T_p = (n/2) * constant coefficient of
// q00 e e* + d w1* mod p with d = w1 / q00 and e = w0 + q01 d; the signature
// is accepted when T_p1 = T_p2, n/2 divides it and T / (n/2) <= MAXN.
//
// In the NTT domain (slot k and slot n-1-k hold the values at a root and at
// its inverse; q00 is auto-adjoint, so its two slots agree), with Q, A, C, W
// the slots of q00, q01, w1, w0 and r = n-1-k:
//   T_p = sum_{k<n/2} Q_k W_k W_r                        (term 1)
//       + sum_{all k} W_k A_r C_r                        (term 2)
//       + sum_{k<n/2} (C_k C_r + A_k A_r C_k C_r) / Q_k  (term 3),
// the expansion of sum_{k<n/2} Q_k E_k E_r + C_k C_r / Q_k with
// E = W + A C / Q. Term 2 is also n <w0, q01 w1 mod p> in the coefficient
// domain. Two orders of evaluation, each with two n-word buffers, let the
// polynomials come one at a time from their encodings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/modp.h"
#include "components/hawk/params.h"

namespace kv::hawk {

// The polynomials of the norm, each written as n int16 coefficients on
// request (q00 completed auto-adjoint); false when an encoding does not
// decode.
struct NormInputs {
    const void *ctx;
    bool (*q00)(const void *ctx, int16_t *out);
    bool (*q01)(const void *ctx, int16_t *out);
    bool (*w1)(const void *ctx, int16_t *out);
};

// T_p keeping s0: w0 = h0 - 2 s0 (s0: n entries, h0: n bits, bit i of byte
// i / 8). X, Y: n words each (overwritten). False when q00 is not invertible
// modulo p or an input does not decode.
[[nodiscard]] bool q_norm_keep_s0(const Params &P, const ModP &m, const NormInputs &in, const int16_t *s0,
                                  const uint8_t *h0, uint32_t *X, uint32_t *Y, uint32_t *T);

// T_p consuming s0: the same value, with one transform fewer; s0's 2n bytes
// must be followed directly by X (the bytes of s0 and of X's first half are
// reused once s0 is read).
[[nodiscard]] bool q_norm_last(const Params &P, const ModP &m, const NormInputs &in, int16_t *s0, const uint8_t *h0,
                               uint32_t *X, uint32_t *Y, uint32_t *T);

// The verdict on T_p1 and T_p2.
[[nodiscard]] bool norm_accepts(const Params &P, uint32_t t1, uint32_t t2);

}  // namespace kv::hawk
