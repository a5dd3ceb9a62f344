// The per-coefficient passes of key generation, signing and verification
// over whole polynomials (FIPS 204 Algorithms 6, 7 and 8 with Power2Round,
// Decompose, HighBits, LowBits, MakeHint and UseHint, Algorithms 35-40, and
// w1Encode, Algorithm 28): each dispatches to its AVX2 twin where the processor has one,
// otherwise to its portable twin (bit-identical results; both in
// native/x86_64/kernels.h, the tests compare them). GAMMA2 is (q-1)/88 or (q-1)/32. Bounds checks
// return a mask: all ones when some coefficient reaches the bound, else 0;
// every coefficient is read whatever it holds.
#pragma once
#include <cstdint>

#include "components/mldsa/params.h"

namespace kv::mldsa {

// (t1_i, t0_i) <- Power2Round(freeze(t_i + s2_i)) for |t_i| < q and |s2_i|
// <= 4 (key generation: t = A s1 + s2 split into its public and secret
// halves).
void poly_power2round(int32_t t1[N], int32_t t0[N], const int32_t t[N], const int32_t s2[N]);

// w_i <- freeze(w_i) for |w_i| < q; out <- w1Encode(HighBits(w)), 32 w1_bits
// bytes (6 bits per coefficient for (q-1)/88, 4 for (q-1)/32).
template <int32_t GAMMA2>
void poly_highbits(uint8_t *out, int32_t w[N]);

// The mask of some |v_i| >= bound, for |v_i| < 2^31.
[[nodiscard]] uint32_t poly_exceeds(const int32_t v[N], int32_t bound);

// z_i <- y_i + centre(cs1_i mod q) for |cs1_i| < q (z may be y); returns the
// mask of some |z_i| >= bound.
[[nodiscard]] uint32_t poly_add_centred(int32_t z[N], const int32_t y[N], const int32_t cs1[N], int32_t bound);

// w_i <- freeze(w_i - cs2_i) for w_i in [0, q), |cs2_i| < q; returns the
// mask of some |LowBits(w_i)| >= bound.
template <int32_t GAMMA2>
[[nodiscard]] uint32_t poly_lowbits(int32_t w[N], const int32_t cs2[N], int32_t bound);

// With t_i = centre(ct0_i mod q) for |ct0_i| < q and w_i in [0, q): w_i <-
// MakeHint(-t_i, w_i + t_i) (0 or 1) and *ones += the number of ones;
// returns the mask of some |t_i| >= GAMMA2.
template <int32_t GAMMA2>
[[nodiscard]] uint32_t poly_make_hint(int32_t w[N], const int32_t ct0[N], uint32_t *ones);

// out <- w1Encode(UseHint(h_i, freeze(w_i))) for |w_i| < q and h_i in {0, 1}
// (verification: public data).
template <int32_t GAMMA2>
void poly_use_hint(uint8_t *out, const int32_t w[N], const int32_t h[N]);

}  // namespace kv::mldsa
