// a A + b B on edwards25519 in variable time, for verification (public data
// only), over either field representation: width-5 NAF of a over the odd
// multiples A, 3A, ..., 15A computed here, width-8 NAF of b over the
// precomputed odd multiples B, 3B, ..., 127B, one shared chain of doublings
// (Straus-Shamir).
#pragma once
#include <cstdint>

#include "components/ed25519/ge.h"

namespace kv::ed25519 {

inline constexpr int kNafDigits = 257;  // a 256-bit scalar has at most 257 NAF digits

// Width-w NAF of the 256-bit little-endian scalar s: s = sum naf[i] 2^i with
// every non-zero digit odd, |digit| < 2^(w-1), and at most one non-zero digit
// in any w consecutive positions.
void wnaf(int8_t naf[kNafDigits], const uint8_t s[32], int w);

// r = a A + b B with odd[k] = (2 k + 1) B.
template <class Fe>
void double_scalarmult_vartime(GeP2<Fe> &r, const uint8_t a[32], const GeP3<Fe> &A, const uint8_t b[32],
                               const GePrecomp<Fe> odd[64]) {
    int8_t naf_a[kNafDigits], naf_b[kNafDigits];
    wnaf(naf_a, a, 5);
    wnaf(naf_b, b, 8);

    GeCached<Fe> ai[8];  // (2 i + 1) A
    GeP1P1<Fe> t;
    GeP3<Fe> a2, u;
    ge_p3_to_cached(ai[0], A);
    ge_p3_dbl(t, A);
    ge_p1p1_to_p3(a2, t);
    for (int i = 1; i < 8; i++) {
        ge_add(t, a2, ai[i - 1]);
        ge_p1p1_to_p3(u, t);
        ge_p3_to_cached(ai[i], u);
    }

    ge_p2_0(r);
    int i = kNafDigits - 1;
    while (i >= 0 && naf_a[i] == 0 && naf_b[i] == 0) i--;
    for (; i >= 0; i--) {
        ge_p2_dbl(t, r);
        if (naf_a[i] > 0) {
            ge_p1p1_to_p3(u, t);
            ge_add(t, u, ai[naf_a[i] / 2]);
        } else if (naf_a[i] < 0) {
            ge_p1p1_to_p3(u, t);
            ge_sub(t, u, ai[-naf_a[i] / 2]);
        }
        if (naf_b[i] > 0) {
            ge_p1p1_to_p3(u, t);
            ge_madd(t, u, odd[naf_b[i] / 2]);
        } else if (naf_b[i] < 0) {
            ge_p1p1_to_p3(u, t);
            ge_msub(t, u, odd[-naf_b[i] / 2]);
        }
        ge_p1p1_to_p2(r, t);
    }
}

}  // namespace kv::ed25519
