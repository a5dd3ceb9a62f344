// ML-DSA parameter sets (FIPS 204 section 4, Table 1 and Table 2) and the
// sizes of keys and signatures they imply (FIPS 204 section 7.2).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/sign_api.h"

namespace kv::mldsa {

inline constexpr int32_t Q = 8380417;  // the modulus q = 2^23 - 2^13 + 1
inline constexpr int N = 256;          // coefficients per polynomial
inline constexpr int D = 13;           // bits dropped from t (Power2Round)
inline constexpr size_t SEED_BYTES = 32;  // xi, rho, K, rnd
inline constexpr size_t CRH_BYTES = 64;   // tr, mu, rho', rho''
// Bound on the signing loop's candidates: the least that FIPS 204 Appendix C
// allows (a valid key needs more only with negligible probability).
inline constexpr uint32_t SIGN_MAX_ITERATIONS = 814;
static_assert(SIGN_MAX_ITERATIONS >= 814, "FIPS 204 Appendix C: no lower bound is allowed");

// One parameter set. Every field is fixed by FIPS 204; the sizes are derived
// in make_params below. Used as a template argument (template <Params P>).
struct Params {
    int k, l;            // matrix A is k x l
    int eta;             // secret coefficients lie in [-eta, eta]
    int tau;             // number of +-1 in the challenge c
    int beta;            // tau * eta
    int gamma1_bits;     // gamma1 = 2^gamma1_bits
    int32_t gamma1;
    int32_t gamma2;      // low-order rounding range, (q-1)/88 or (q-1)/32
    int omega;           // largest number of 1s in the hint h
    size_t ctilde_bytes; // lambda / 4

    // Derived encodings.
    size_t eta_poly_bytes;    // BitPack(s, eta, eta): 3 or 4 bits per coefficient
    size_t t1_poly_bytes;     // 10 bits per coefficient
    size_t t0_poly_bytes;     // 13 bits per coefficient
    size_t z_poly_bytes;      // 1 + bitlen(gamma1 - 1) bits per coefficient
    size_t w1_poly_bytes;     // bitlen((q-1)/(2 gamma2) - 1) bits per coefficient
    int w1_bits;
    int32_t w1_max;           // (q-1)/(2 gamma2): number of distinct HighBits values
    size_t pk_bytes, sk_bytes, sig_bytes;
};

consteval Params make_params(int k, int l, int eta, int tau, int gamma1_bits, int gamma2_div, int omega,
                             int lambda) {
    Params p{};
    p.k = k;
    p.l = l;
    p.eta = eta;
    p.tau = tau;
    p.beta = tau * eta;
    p.gamma1_bits = gamma1_bits;
    p.gamma1 = int32_t{1} << gamma1_bits;
    p.gamma2 = (Q - 1) / gamma2_div;
    p.omega = omega;
    p.ctilde_bytes = static_cast<size_t>(lambda / 4);
    p.eta_poly_bytes = eta == 2 ? 96 : 128;
    p.t1_poly_bytes = 320;
    p.t0_poly_bytes = 416;
    p.z_poly_bytes = static_cast<size_t>(32 * (gamma1_bits + 1));
    p.w1_max = (Q - 1) / (2 * p.gamma2);
    p.w1_bits = p.w1_max == 44 ? 6 : 4;
    p.w1_poly_bytes = static_cast<size_t>(32 * p.w1_bits);
    p.pk_bytes = SEED_BYTES + static_cast<size_t>(k) * p.t1_poly_bytes;
    p.sk_bytes = 2 * SEED_BYTES + CRH_BYTES + static_cast<size_t>(l + k) * p.eta_poly_bytes +
                 static_cast<size_t>(k) * p.t0_poly_bytes;
    p.sig_bytes = p.ctilde_bytes + static_cast<size_t>(l) * p.z_poly_bytes + static_cast<size_t>(omega + k);
    return p;
}

inline constexpr Params ML_DSA_44 = make_params(4, 4, 2, 39, 17, 88, 80, 128);
inline constexpr Params ML_DSA_65 = make_params(6, 5, 4, 49, 19, 32, 55, 192);
inline constexpr Params ML_DSA_87 = make_params(8, 7, 2, 60, 19, 32, 75, 256);

// The sizes of the uniform signing interface are these very numbers.
static_assert(ML_DSA_44.pk_bytes == kv::MLDSA44_PUBLICKEYBYTES && ML_DSA_44.sk_bytes == kv::MLDSA44_SECRETKEYBYTES &&
              ML_DSA_44.sig_bytes == kv::MLDSA44_BYTES);
static_assert(ML_DSA_65.pk_bytes == kv::MLDSA65_PUBLICKEYBYTES && ML_DSA_65.sk_bytes == kv::MLDSA65_SECRETKEYBYTES &&
              ML_DSA_65.sig_bytes == kv::MLDSA65_BYTES);
static_assert(ML_DSA_87.pk_bytes == kv::MLDSA87_PUBLICKEYBYTES && ML_DSA_87.sk_bytes == kv::MLDSA87_SECRETKEYBYTES &&
              ML_DSA_87.sig_bytes == kv::MLDSA87_BYTES);
static_assert(ML_DSA_44.beta == 78 && ML_DSA_65.beta == 196 && ML_DSA_87.beta == 120);

}  // namespace kv::mldsa
