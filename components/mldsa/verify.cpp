// ML-DSA.Verify_internal (FIPS 204 Algorithm 8) and ML-DSA.Verify
// (Algorithm 3), with pkDecode, sigDecode (HintBitUnpack) and UseHint.
// Verification works on public data only and may branch on it. Each entry
// of the matrix A is used once: it is expanded a few rows at a time, and
// with AVX2 tr = H(pk) is hashed in a lane of the four-way permutations that
// draw the first rows.
#include "common/cpu.h"
#include "common/ct.h"
#include "components/keccak/keccak.h"
#include "components/keccak/shake.h"
#include "components/mldsa/field.h"
#include "components/mldsa/layout.h"
#include "components/mldsa/mldsa.h"
#include "components/mldsa/rounding_kernels.h"
#include "components/mldsa/sample.h"

namespace kv::mldsa {

namespace {

// The message pieces of M' (pointers may be null when their length is 0).
struct MessagePieces {
    const uint8_t *a;
    size_t alen;
    const uint8_t *b;
    size_t blen;
    const uint8_t *c;
    size_t clen;
};

// Algorithm 8 with mu given, or (mu null) with mu = H(tr || M') and tr =
// H(pk, 64) computed alongside the first rows of A.
template <Params P>
int verify_core(const uint8_t *sig, size_t siglen, const uint8_t *given_mu, const MessagePieces *m, const uint8_t *pk) {
    using L = Layout<P>;
    if (siglen != P.sig_bytes) return -1;
    const uint8_t *rho = pk + L::PK_RHO;
    const uint8_t *ctilde = sig;
    uint8_t mu[CRH_BYTES];
    if (given_mu != nullptr)
        for (size_t i = 0; i < CRH_BYTES; i++) mu[i] = given_mu[i];

    // sigDecode: the hints must decode, and ||z|| < gamma1 - beta.
    PolyVec<P.k> h;
    if (!unpack_hints<P.k, P.omega>(h.p, sig + L::SIG_H)) return -1;
    NttVec<P.l> z_hat;
    for (int r = 0; r < P.l; r++) {
        int32_t *z = z_hat.p[r].c;
        decode_z<P>(z, sig + L::SIG_Z + static_cast<size_t>(r) * P.z_poly_bytes);
        if (poly_exceeds(z, P.gamma1 - P.beta) != 0) return -1;
        ntt(z);
    }

    Poly c;
    NttPoly c_hat;
    sample_in_ball<P.tau>(c, ctilde, P.ctilde_bytes);
    ntt(c_hat, c);

    // w'_approx = NTT^-1(A o NTT(z) - NTT(c) o NTT(t1 * 2^d)); w1' = UseHint(h, w'_approx).
    uint8_t w1_bytes[P.k * P.w1_poly_bytes];
    constexpr int ROWS = a_rows_per_pass(P.l);
    NttPoly a_rows[ROWS * P.l];
    NttPoly az, t1n;
    Poly w;
    for (int i = 0; i < P.k; i++) {
        if (i % ROWS == 0) {
            const int rows = P.k - i < ROWS ? P.k - i : ROWS;
            if (i == 0 && given_mu == nullptr) {
                // tr = H(pk, 64): in a lane beside A's entries where the
                // four-way permutation is a vector kernel; the portable one
                // permutes the four states in turn, so there it pays alone.
                uint8_t tr[CRH_BYTES];
                if (cpu::use_avx2()) {
                    expand_a_hashing(a_rows, rho, P.l, 0, rows * P.l, tr, CRH_BYTES, pk, P.pk_bytes);
                } else {
                    keccak::shake256(tr, CRH_BYTES, pk, P.pk_bytes);
                    expand_a(a_rows, rho, P.l, 0, rows * P.l);
                }
                message_representative(mu, tr, m->a, m->alen, m->b, m->blen, m->c, m->clen);
            } else {
                expand_a(a_rows, rho, P.l, i * P.l, rows * P.l);
            }
        }
        // t1n = NTT(-t1 * 2^d); az = A_i o z + c o t1n in one reduction.
        unpack_t1(t1n.c, pk + L::PK_T1 + static_cast<size_t>(i) * P.t1_poly_bytes);
        ntt(t1n.c);
        row_product_plus(az.c, a_rows[(i % ROWS) * P.l].c, z_hat.p[0].c, P.l, c_hat.c, t1n.c);
        invntt_tomont(w, az);
        poly_use_hint<P.gamma2>(w1_bytes + static_cast<size_t>(i) * P.w1_poly_bytes, w.c, h.p[i].c);
    }

    // ctilde' = H(mu || w1Encode(w1'), lambda/4) must equal ctilde.
    uint8_t ctilde2[64];
    keccak::Shake256 hash;
    hash.absorb(mu, CRH_BYTES).absorb(w1_bytes, sizeof w1_bytes).finalize().squeeze(ctilde2, P.ctilde_bytes);
    return ct::memcmp_ct(ctilde, ctilde2, P.ctilde_bytes) == 0 ? 0 : -1;
}

}  // namespace

template <Params P>
int verify_mu(const uint8_t *sig, size_t siglen, const uint8_t mu[CRH_BYTES], const uint8_t *pk) {
    return verify_core<P>(sig, siglen, mu, nullptr, pk);
}

template <Params P>
int verify_internal(const uint8_t *sig, size_t siglen, const uint8_t *mprime, size_t mlen, const uint8_t *pk) {
    const MessagePieces m{mprime, mlen, nullptr, 0, nullptr, 0};
    return verify_core<P>(sig, siglen, nullptr, &m, pk);
}

template <Params P>
int verify_message(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx,
                   size_t ctxlen, const uint8_t *pk) {
    if (ctxlen > 255) return -1;
    const uint8_t prefix[2] = {0, static_cast<uint8_t>(ctxlen)};
    const MessagePieces pieces{prefix, 2, ctx, ctxlen, m, mlen};
    return verify_core<P>(sig, siglen, nullptr, &pieces, pk);
}

#define KV_MLDSA_VERIFY(P)                                                                                    \
    template int verify_mu<P>(const uint8_t *, size_t, const uint8_t *, const uint8_t *);                     \
    template int verify_internal<P>(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);        \
    template int verify_message<P>(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *, size_t, \
                                   const uint8_t *);
KV_MLDSA_VERIFY(ML_DSA_44)
KV_MLDSA_VERIFY(ML_DSA_65)
KV_MLDSA_VERIFY(ML_DSA_87)

}  // namespace kv::mldsa
