// Byte layout of ML-DSA keys and signatures (FIPS 204 section 7.2,
// pkEncode / skEncode / sigEncode, Algorithms 22-27) and the per-polynomial
// codecs each field uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/mldsa/encoding.h"
#include "components/mldsa/pack.h"
#include "components/mldsa/params.h"
#include "components/mldsa/parse.h"
#include "components/mldsa/poly.h"

namespace kv::mldsa {

template <Params P>
struct Layout {
    // Public key: rho || t1.
    static constexpr size_t PK_RHO = 0;
    static constexpr size_t PK_T1 = SEED_BYTES;
    // Secret key: rho || K || tr || s1 || s2 || t0.
    static constexpr size_t SK_RHO = 0;
    static constexpr size_t SK_K = SEED_BYTES;
    static constexpr size_t SK_TR = 2 * SEED_BYTES;
    static constexpr size_t SK_S1 = SK_TR + CRH_BYTES;
    static constexpr size_t SK_S2 = SK_S1 + static_cast<size_t>(P.l) * P.eta_poly_bytes;
    static constexpr size_t SK_T0 = SK_S2 + static_cast<size_t>(P.k) * P.eta_poly_bytes;
    // Signature: ctilde || z || h.
    static constexpr size_t SIG_Z = P.ctilde_bytes;
    static constexpr size_t SIG_H = SIG_Z + static_cast<size_t>(P.l) * P.z_poly_bytes;

    static_assert(PK_T1 + static_cast<size_t>(P.k) * P.t1_poly_bytes == P.pk_bytes);
    static_assert(SK_T0 + static_cast<size_t>(P.k) * P.t0_poly_bytes == P.sk_bytes);
    static_assert(SIG_H + static_cast<size_t>(P.omega + P.k) == P.sig_bytes);
};

// s1, s2: BitPack(s, eta, eta), 3 bits (eta = 2) or 4 bits (eta = 4).
// Decoding any byte string gives eta - v for every field value v, so a
// malformed key yields coefficients in [eta - 7, eta] or [eta - 15, eta].
template <Params P>
inline void encode_eta(uint8_t *out, const Poly &s) {
    pack<(P.eta == 2 ? 3 : 4), P.eta, -1>(out, s.c);
}
template <Params P>
inline void decode_eta(int32_t c[N], const uint8_t *in) {
    unpack<(P.eta == 2 ? 3 : 4), P.eta, -1>(c, in);
}

// t0: BitPack(t0, 2^12 - 1, 2^12), 13 bits; decoding gives (-2^12, 2^12].
inline void encode_t0(uint8_t *out, const Poly &t0) { pack<D, (1 << (D - 1)), -1>(out, t0.c); }
inline void decode_t0(int32_t c[N], const uint8_t *in) { unpack<D, (1 << (D - 1)), -1>(c, in); }

// t1: SimpleBitPack(t1, 2^10 - 1), 10 bits.
inline void encode_t1(uint8_t *out, const Poly &t1) { pack<10, 0, 1>(out, t1.c); }
inline void decode_t1(int32_t c[N], const uint8_t *in) { unpack<10, 0, 1>(c, in); }

// z: BitPack(z, gamma1 - 1, gamma1); decoding gives [-gamma1 + 1, gamma1].
template <Params P>
inline void encode_z(uint8_t *out, const Poly &z) {
    pack_offset<P.gamma1_bits + 1, P.gamma1>(out, z.c);
}
template <Params P>
inline void decode_z(int32_t c[N], const uint8_t *in) {
    unpack_z<P.gamma1_bits>(c, in);
}

// w1Encode is written by poly_highbits and poly_use_hint
// (rounding_kernels.h), which pack HighBits as they compute it.

}  // namespace kv::mldsa
