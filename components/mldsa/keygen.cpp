// ML-DSA.KeyGen_internal (FIPS 204 Algorithm 6) with ExpandA, ExpandS,
// Power2Round, pkEncode and skEncode. Each entry of the matrix A is used
// once: it is expanded a few rows at a time (the last rows first, some of
// their entries beside ExpandS).
#include "common/cpu.h"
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

    // A is used a few rows at a time (a pass), the last pass first. With the
    // vector permutation, s and the entries of A past the last pass's last
    // whole group of four (`spare`, kept at the end of a_rows) are drawn
    // together, filling each other's idle lanes.
    constexpr int ROWS = a_rows_per_pass(P.l);
    constexpr int PASSES = (P.k + ROWS - 1) / ROWS;
    constexpr int LAST_ROW0 = (PASSES - 1) * ROWS;
    constexpr int LAST_ENTRIES = (P.k - LAST_ROW0) * P.l;
    const int spare = cpu::use_avx2() ? LAST_ENTRIES % 4 : 0;
    NttPoly a_rows[ROWS * P.l];

    // s1 = s[0 .. l), s2 = s[l .. l + k), drawn together.
    Wiped<PolyVec<P.l + P.k>> s;
    if (cpu::use_avx2()) {
        expand_s_and_a<P.eta>(s->p, rhoprime, P.l + P.k, a_rows + LAST_ENTRIES - spare, rho, P.l,
                              LAST_ROW0 * P.l + LAST_ENTRIES - spare, spare);
    } else {
        expand_s<P.eta>(s->p, rhoprime, 0, P.l + P.k);
    }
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
    Wiped<NttPoly> acc;
    Wiped<Poly> t, t1, t0;
    // Row i of t from row i of A (l entries); its halves into pk and sk.
    auto row_to_keys = [&](int i, const NttPoly *a_row) {
        row_product_mont(*acc, a_row, s1_hat->p, P.l);
        invntt_tomont(*t, *acc);
        poly_power2round(t1->c, t0->c, t->c, s2[i].c);
        KV_PUBLIC(t1->c, sizeof t1->c);  // t1 is published in the public key
        encode_t1(pk + L::PK_T1 + static_cast<size_t>(i) * P.t1_poly_bytes, *t1);
        encode_t0(sk + L::SK_T0 + static_cast<size_t>(i) * P.t0_poly_bytes, *t0);
    };
    for (int pass = 0; pass < PASSES; pass++) {
        const int row0 = (pass == 0 ? PASSES - 1 : pass - 1) * ROWS;
        const int rows = P.k - row0 < ROWS ? P.k - row0 : ROWS;
        const int drawn = pass == 0 ? spare : 0;
        if (rows * P.l > drawn) expand_a(a_rows, rho, P.l, row0 * P.l, rows * P.l - drawn);
        for (int i = row0; i < row0 + rows; i++) row_to_keys(i, a_rows + (i - row0) * P.l);
    }

    // tr = H(pk, 64); the rest of sk.
    keccak::shake256(sk + L::SK_TR, CRH_BYTES, pk, P.pk_bytes);
    for (int r = 0; r < P.l + P.k; r++) encode_eta<P>(sk + L::SK_S1 + static_cast<size_t>(r) * P.eta_poly_bytes, s->p[r]);
}

template void keygen_internal<ML_DSA_44>(uint8_t *, uint8_t *, const uint8_t *);
template void keygen_internal<ML_DSA_65>(uint8_t *, uint8_t *, const uint8_t *);
template void keygen_internal<ML_DSA_87>(uint8_t *, uint8_t *, const uint8_t *);

}  // namespace kv::mldsa
