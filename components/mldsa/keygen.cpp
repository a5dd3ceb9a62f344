// ML-DSA.KeyGen_internal (FIPS 204 Algorithm 6) with ExpandA, ExpandS,
// Power2Round, pkEncode and skEncode. Each entry of the matrix A is used
// once: it is expanded a few rows at a time.
#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/keccak/keccak.h"
#include "components/mldsa/field.h"
#include "components/mldsa/layout.h"
#include "components/mldsa/mldsa.h"
#include "components/mldsa/rounding_kernels.h"
#include "components/mldsa/sample.h"

namespace kv::mldsa {

template <Params P>
void keygen_internal(uint8_t *pk, uint8_t *sk, const uint8_t xi[SEED_BYTES]) {
    using L = Layout<P>;
    // (rho, rho', K) = H(xi || k || l, 128)
    Wiped<uint8_t[SEED_BYTES + 2]> seed;
    for (size_t i = 0; i < SEED_BYTES; i++) (*seed)[i] = xi[i];
    (*seed)[SEED_BYTES] = static_cast<uint8_t>(P.k);
    (*seed)[SEED_BYTES + 1] = static_cast<uint8_t>(P.l);
    Wiped<uint8_t[2 * SEED_BYTES + CRH_BYTES]> expanded;
    keccak::shake256(*expanded, sizeof *expanded, *seed, sizeof *seed);
    const uint8_t *rho = *expanded;
    const uint8_t *rhoprime = *expanded + SEED_BYTES;
    const uint8_t *key = *expanded + SEED_BYTES + CRH_BYTES;
    KV_PUBLIC(rho, SEED_BYTES);  // rho is the first field of the public key

    // s1 = s[0 .. l), s2 = s[l .. l + k), drawn together.
    Wiped<PolyVec<P.l + P.k>> s;
    expand_s<P.eta>(s->p, rhoprime, 0, P.l + P.k);
    const Poly *s1 = s->p, *s2 = s->p + P.l;
    Wiped<NttVec<P.l>> s1_hat;
    for (int r = 0; r < P.l; r++) ntt(s1_hat->p[r], s1[r]);

    for (size_t i = 0; i < SEED_BYTES; i++) {
        pk[L::PK_RHO + i] = rho[i];
        sk[L::SK_RHO + i] = rho[i];
        sk[L::SK_K + i] = key[i];
    }

    // t = NTT^-1(A o NTT(s1)) + s2, a few rows of A at a time; (t1, t0) =
    // Power2Round(t).
    constexpr int ROWS = a_rows_per_pass(P.l);
    NttPoly a_rows[ROWS * P.l];
    Wiped<NttPoly> acc;
    Wiped<Poly> t, t1, t0;
    for (int i = 0; i < P.k; i++) {
        if (i % ROWS == 0) {
            const int rows = P.k - i < ROWS ? P.k - i : ROWS;
            expand_a(a_rows, rho, P.l, i * P.l, rows * P.l);
        }
        row_product_mont(*acc, a_rows + (i % ROWS) * P.l, s1_hat->p, P.l);
        invntt_tomont(*t, *acc);
        poly_power2round(t1->c, t0->c, t->c, s2[i].c);
        KV_PUBLIC(t1->c, sizeof t1->c);  // t1 is published in the public key
        encode_t1(pk + L::PK_T1 + static_cast<size_t>(i) * P.t1_poly_bytes, *t1);
        encode_t0(sk + L::SK_T0 + static_cast<size_t>(i) * P.t0_poly_bytes, *t0);
    }

    // tr = H(pk, 64); the rest of sk.
    keccak::shake256(sk + L::SK_TR, CRH_BYTES, pk, P.pk_bytes);
    for (int r = 0; r < P.l + P.k; r++) encode_eta<P>(sk + L::SK_S1 + static_cast<size_t>(r) * P.eta_poly_bytes, s->p[r]);
}

template void keygen_internal<ML_DSA_44>(uint8_t *, uint8_t *, const uint8_t *);
template void keygen_internal<ML_DSA_65>(uint8_t *, uint8_t *, const uint8_t *);
template void keygen_internal<ML_DSA_87>(uint8_t *, uint8_t *, const uint8_t *);

}  // namespace kv::mldsa
