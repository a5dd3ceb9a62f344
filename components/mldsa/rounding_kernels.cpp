// Portable per-coefficient passes of signing and verification (FIPS 204
// Algorithms 7 and 8 with Algorithms 28 and 36-40) and the entry points that
// choose between them and their AVX2 twins.
#include "components/mldsa/rounding_kernels.h"

#include "common/cpu.h"
#include "common/ct.h"
#include "common/secure_zero.h"
#include "components/mldsa/field.h"
#include "components/mldsa/encoding.h"
#include "components/mldsa/native/x86_64/kernels.h"
#include "components/mldsa/rounding.h"

namespace kv::mldsa {

namespace {
// The mask of some |v_i| >= bound over n values (v centred).
inline uint32_t exceeds(const int32_t *v, int n, int32_t bound) {
    uint32_t bad = 0;
    // The difference is negative exactly when |v[i]| >= bound, and the shift spreads its sign bit:
    // for bound 100, 99 gives 0 and 100 gives all ones. Results are ORed with no early exit, so
    // timing does not show which coefficient failed.
    for (int i = 0; i < n; i++) bad |= static_cast<uint32_t>((bound - 1 - abs32(v[i])) >> 31);
    return ct::mask_nonzero32(bad);
}

template <int32_t GAMMA2>
constexpr int w1_bits() {
    // With (q-1)/88 the high parts run from 0 to 43 and need 6 bits; with (q-1)/32 they run from 0
    // to 15 and need 4. This must agree with w1_bits in make_params, from which w1_poly_bytes is
    // derived.
    return (Q - 1) / (2 * GAMMA2) == 44 ? 6 : 4;
}
}  // namespace

void poly_power2round_portable(int32_t t1[N], int32_t t0[N], const int32_t t[N], const int32_t s2[N]) {
    // The sum can be negative or reach q, while power2round needs [0, q), hence the freeze first.
    // At the rounding edge, r = 4096 gives (0, 4096) and r = 4097 gives (1, -4095).
    for (int n = 0; n < N; n++) power2round(freeze(t[n] + s2[n]), t1[n], t0[n]);
}

template <int32_t GAMMA2>
void poly_highbits_portable(uint8_t *out, int32_t w[N]) {
    int32_t w1[N];
    for (int n = 0; n < N; n++) {
        // The frozen value is written back to w because poly_lowbits expects its input in [0, q).
        w[n] = freeze(w[n]);
        w1[n] = highbits<GAMMA2>(w[n]);
    }
    pack_simple<w1_bits<GAMMA2>()>(out, w1);
    secure_zero(w1, sizeof w1);
}

uint32_t poly_exceeds_portable(const int32_t v[N], int32_t bound) { return exceeds(v, N, bound); }

uint32_t poly_add_centred_portable(int32_t z[N], const int32_t y[N], const int32_t cs1[N], int32_t bound) {
    // The product may arrive as either representative in (-q, q). Without centring, a small value
    // such as -3 held as q - 3 would shift z by q and fail the bound. Each y[n] is read before
    // z[n] is written, so the two may be the same array.
    for (int n = 0; n < N; n++) z[n] = y[n] + center(caddq(cs1[n]));
    return exceeds(z, N, bound);
}

template <int32_t GAMMA2>
uint32_t poly_lowbits_portable(int32_t w[N], const int32_t cs2[N], int32_t bound) {
    uint32_t bad = 0;
    for (int n = 0; n < N; n++) {
        // The difference lies in (-q, 2q) and is stored reduced, since poly_make_hint needs this
        // updated w in [0, q).
        w[n] = freeze(w[n] - cs2[n]);
        int32_t r1, r0;
        // The folded top case matters here: for GAMMA2 = 95232, r = q - 1 gives r1 = 0 and r0 =
        // -1, not r1 = 44 and r0 = 0.
        decompose<GAMMA2>(w[n], r1, r0);
        bad |= static_cast<uint32_t>((bound - 1 - abs32(r0)) >> 31);
    }
    return ct::mask_nonzero32(bad);
}

// Call this after poly_lowbits: it replaces w by the hint bits, so the residues are gone
// afterwards. *ones is added to, not set, so the caller must zero it before the first polynomial
// and can then total the hints over a whole vector.
template <int32_t GAMMA2>
uint32_t poly_make_hint_portable(int32_t w[N], const int32_t ct0[N], uint32_t *ones) {
    uint32_t bad = 0, count = 0;
    for (int n = 0; n < N; n++) {
        // Centring makes |t| the true distance from 0 mod q, which the GAMMA2 check below relies
        // on. That check uses t and not w, as w[n] has by then become a hint.
        const int32_t t = center(caddq(ct0[n]));
        w[n] = make_hint<GAMMA2>(w[n], freeze(w[n] + t));
        count += static_cast<uint32_t>(w[n]);
        bad |= static_cast<uint32_t>((GAMMA2 - 1 - abs32(t)) >> 31);
    }
    *ones += count;
    return ct::mask_nonzero32(bad);
}

template <int32_t GAMMA2>
void poly_use_hint_portable(uint8_t *out, const int32_t w[N], const int32_t h[N]) {
    int32_t w1[N];
    // The freeze is needed because use_hint takes r in [0, q). A hint steps cyclically: with 44
    // high parts, r1 = 43 and r0 > 0 move to 0, while r1 = 0 and r0 <= 0 move to 43.
    for (int n = 0; n < N; n++) w1[n] = use_hint<GAMMA2>(freeze(w[n]), h[n]);
    pack_simple<w1_bits<GAMMA2>()>(out, w1);
}

void poly_power2round(int32_t t1[N], int32_t t0[N], const int32_t t[N], const int32_t s2[N]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return poly_power2round_avx2(t1, t0, t, s2);
#endif
    poly_power2round_portable(t1, t0, t, s2);
}

template <int32_t GAMMA2>
void poly_highbits(uint8_t *out, int32_t w[N]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return poly_highbits_avx2<GAMMA2>(out, w);
#endif
    poly_highbits_portable<GAMMA2>(out, w);
}

uint32_t poly_exceeds(const int32_t v[N], int32_t bound) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return poly_exceeds_avx2(v, bound);
#endif
    return poly_exceeds_portable(v, bound);
}

uint32_t poly_add_centred(int32_t z[N], const int32_t y[N], const int32_t cs1[N], int32_t bound) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return poly_add_centred_avx2(z, y, cs1, bound);
#endif
    return poly_add_centred_portable(z, y, cs1, bound);
}

// w is updated in full even when the returned mask is set, so a failed check does not leave the
// earlier w in place.
template <int32_t GAMMA2>
uint32_t poly_lowbits(int32_t w[N], const int32_t cs2[N], int32_t bound) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return poly_lowbits_avx2<GAMMA2>(w, cs2, bound);
#endif
    return poly_lowbits_portable<GAMMA2>(w, cs2, bound);
}

template <int32_t GAMMA2>
uint32_t poly_make_hint(int32_t w[N], const int32_t ct0[N], uint32_t *ones) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return poly_make_hint_avx2<GAMMA2>(w, ct0, ones);
#endif
    return poly_make_hint_portable<GAMMA2>(w, ct0, ones);
}

// Writes 192 bytes to out for (q-1)/88 and 128 for (q-1)/32; w is left unchanged, unlike in
// poly_highbits.
template <int32_t GAMMA2>
void poly_use_hint(uint8_t *out, const int32_t w[N], const int32_t h[N]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return poly_use_hint_avx2<GAMMA2>(out, w, h);
#endif
    poly_use_hint_portable<GAMMA2>(out, w, h);
}

// Only the passes that depend on GAMMA2 are templates and need instantiating; a further GAMMA2
// must be added below and also checked against w1_bits, which treats everything but 44 high parts
// as 4 bits wide.
#define KV_MLDSA_ROUNDING(G2)                                                                   \
    template void poly_highbits<G2>(uint8_t *, int32_t *);                                  \
    template void poly_highbits_portable<G2>(uint8_t *, int32_t *);                         \
    template uint32_t poly_lowbits<G2>(int32_t *, const int32_t *, int32_t);                \
    template uint32_t poly_lowbits_portable<G2>(int32_t *, const int32_t *, int32_t);       \
    template uint32_t poly_make_hint<G2>(int32_t *, const int32_t *, uint32_t *);           \
    template uint32_t poly_make_hint_portable<G2>(int32_t *, const int32_t *, uint32_t *);  \
    template void poly_use_hint<G2>(uint8_t *, const int32_t *, const int32_t *);           \
    template void poly_use_hint_portable<G2>(uint8_t *, const int32_t *, const int32_t *);
KV_MLDSA_ROUNDING((Q - 1) / 88)
KV_MLDSA_ROUNDING((Q - 1) / 32)

}  // namespace kv::mldsa
