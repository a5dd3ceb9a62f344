// a A + b B on edwards25519 in variable time, for verification (public data
// only): width-5 NAF of a over the odd multiples A, 3A, ..., 15A computed
// here, width-8 NAF of b over the precomputed odd multiples B, 3B, ..., 127B,
// one shared chain of doublings (Straus-Shamir).
#include "components/ed25519/ge.h"

namespace kv::ed25519 {
namespace {

#include "components/ed25519/base_tables.inc"

constexpr int kDigits = 257;  // a 256-bit scalar has at most 257 NAF digits

// Width-w NAF of the 256-bit little-endian scalar s: s = sum naf[i] 2^i with
// every non-zero digit odd, |digit| < 2^(w-1), and at most one non-zero digit
// in any w consecutive positions.
void wnaf(int8_t naf[kDigits], const uint8_t s[32], int w) {
    uint64_t k[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 32; i++) k[i / 8] |= static_cast<uint64_t>(s[i]) << (8 * (i % 8));
    const uint64_t window = (uint64_t{1} << w) - 1;
    const int64_t half = int64_t{1} << (w - 1);
    for (int i = 0; i < kDigits; i++) {
        naf[i] = 0;
        if (k[0] & 1) {
            int64_t d = static_cast<int64_t>(k[0] & window);
            if (d >= half) d -= int64_t{1} << w;
            naf[i] = static_cast<int8_t>(d);
            if (d > 0) {
                k[0] -= static_cast<uint64_t>(d);  // no borrow: d = k mod 2^w
            } else {
                uint64_t add = static_cast<uint64_t>(-d);
                for (int j = 0; j < 5 && add; j++) {
                    k[j] += add;
                    add = k[j] < add;
                }
            }
        }
        for (int j = 0; j < 4; j++) k[j] = (k[j] >> 1) | (k[j + 1] << 63);
        k[4] >>= 1;
    }
}

}  // namespace

void ge_double_scalarmult_vartime(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]) {
    int8_t naf_a[kDigits], naf_b[kDigits];
    wnaf(naf_a, a, 5);
    wnaf(naf_b, b, 8);

    ge_cached ai[8];  // (2 i + 1) A
    ge_p1p1 t;
    ge_p3 a2, u;
    ge_p3_to_cached(ai[0], *A);
    ge_p3_dbl(t, *A);
    ge_p1p1_to_p3(a2, t);
    for (int i = 1; i < 8; i++) {
        ge_add(t, a2, ai[i - 1]);
        ge_p1p1_to_p3(u, t);
        ge_p3_to_cached(ai[i], u);
    }

    ge_p2_0(*r);
    int i = kDigits - 1;
    while (i >= 0 && naf_a[i] == 0 && naf_b[i] == 0) i--;
    for (; i >= 0; i--) {
        ge_p2_dbl(t, *r);
        if (naf_a[i] > 0) {
            ge_p1p1_to_p3(u, t);
            ge_add(t, u, ai[naf_a[i] / 2]);
        } else if (naf_a[i] < 0) {
            ge_p1p1_to_p3(u, t);
            ge_sub(t, u, ai[-naf_a[i] / 2]);
        }
        if (naf_b[i] > 0) {
            ge_p1p1_to_p3(u, t);
            ge_madd(t, u, kBaseOdd[naf_b[i] / 2]);
        } else if (naf_b[i] < 0) {
            ge_p1p1_to_p3(u, t);
            ge_msub(t, u, kBaseOdd[-naf_b[i] / 2]);
        }
        ge_p1p1_to_p2(*r, t);
    }
}

}  // namespace kv::ed25519
