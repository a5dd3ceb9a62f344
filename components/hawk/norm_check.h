// The Q-norm test of HAWK verification (HAWK document, "Norm check"): for
// p in (p1, p2), T_p = (n/2) * constant coefficient of
// q00 e e* + d w1* mod p with d = w1 / q00 and e = w0 + q01 d; the signature
// is accepted when T_p1 = T_p2, n/2 divides it and T / (n/2) <= MAXN.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/modp.h"
#include "components/hawk/params.h"

namespace kv::hawk {

// T_p for one prime (m = MODP1 or MODP2); false when q00 is not invertible
// modulo p. tmp: 5n uint32.
[[nodiscard]] bool q_norm_mod(const Params &P, const ModP &m, const int16_t *q00, const int16_t *q01, const int32_t *w0,
                const int16_t *w1, uint32_t *tmp, uint32_t *T);

// The whole test over both primes. tmp: 5n uint32. Public data only.
[[nodiscard]] bool norm_check(const Params &P, const int16_t *q00, const int16_t *q01, const int32_t *w0, const int16_t *w1,
                uint32_t *tmp);

}  // namespace kv::hawk
