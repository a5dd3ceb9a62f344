// ML-DSA.Sign_internal (FIPS 204 Algorithm 7) and the message forms above it
// (ML-DSA.Sign, Algorithm 2, with rnd given). The matrix A is expanded once
// and kept for all iterations of the rejection loop.
#include <cstring>

#include "common/cpu.h"
#include "common/ct.h"
#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/keccak/shake.h"
#include "components/mldsa/challenge.h"
#include "components/mldsa/field.h"
#include "components/mldsa/layout.h"
#include "components/mldsa/mldsa.h"
#include "components/mldsa/rounding_kernels.h"
#include "components/mldsa/sample.h"

namespace kv::mldsa {

namespace {

// The mask counter kappa is 16 bits (FIPS 204 Algorithm 34 takes
// IntegerToBytes(kappa + r, 2)), advanced by l per candidate: within the bound
// it never wraps, so no candidate repeats an earlier one.
static_assert(static_cast<uint32_t>(SIGN_MAX_ITERATIONS) * 7 <= 65536);

}  // namespace

void message_representative(uint8_t mu[CRH_BYTES], const uint8_t tr[CRH_BYTES], const uint8_t *a, size_t alen,
                            const uint8_t *b, size_t blen, const uint8_t *c, size_t clen) {
    keccak::Shake256 h;
    h.absorb(tr, CRH_BYTES).absorb(a, alen).absorb(b, blen).absorb(c, clen).finalize().squeeze(mu, CRH_BYTES);
}

template <Params P>
int sign_mu(uint8_t *sig, const uint8_t mu[CRH_BYTES], const uint8_t rnd[SEED_BYTES], const uint8_t *sk) {
    uint32_t iterations;
    return sign_mu_bounded<P>(sig, mu, rnd, sk, SIGN_MAX_ITERATIONS, &iterations);
}

template <Params P>
int sign_mu_bounded(uint8_t *sig, const uint8_t mu[CRH_BYTES], const uint8_t rnd[SEED_BYTES], const uint8_t *sk,
                    uint32_t bound, uint32_t *iterations) {
    using L = Layout<P>;
    constexpr int32_t G2 = P.gamma2;
    const uint8_t *rho = sk + L::SK_RHO;
    const uint8_t *key = sk + L::SK_K;

    // skDecode: s1 and s2 as shift tables (c s1 and c s2 are sums of shifts
    // of them), t0 in the NTT domain.
    Wiped<ShiftTable[P.l + P.k]> s12;  // s1 = [0, l), s2 = [l, l + k)
    Wiped<NttVec<P.k>> t0_hat;
    {
        Wiped<Poly> s;
        for (int r = 0; r < P.l + P.k; r++) {
            decode_eta<P>(s->c, sk + L::SK_S1 + static_cast<size_t>(r) * P.eta_poly_bytes);
            make_shift_table((*s12)[r], s->c);
        }
    }
    for (int r = 0; r < P.k; r++) {
        decode_t0(t0_hat->p[r].c, sk + L::SK_T0 + static_cast<size_t>(r) * P.t0_poly_bytes);
        ntt(t0_hat->p[r].c);
    }
    NttPoly a[P.k][P.l];
    expand_a(a[0], rho, P.l, 0, P.k * P.l);

    // rho'' = H(K || rnd || mu, 64)
    Wiped<uint8_t[CRH_BYTES]> rhopp;
    {
        keccak::Shake256 h;
        h.absorb(key, SEED_BYTES).absorb(rnd, SEED_BYTES).absorb(mu, CRH_BYTES).finalize().squeeze(*rhopp, CRH_BYTES);
    }

    Wiped<PolyVec<P.l>> yz;    // y, then z = y + c s1 in place
    Wiped<NttVec<P.l>> y_hat;
    Wiped<PolyVec<P.k>> w;     // w, then r = w - cs2, then the hint bits
    Wiped<Poly> tmp;  // c, c s1, c s2 and LowBits, c t0 in turn
    Wiped<NttPoly> prod;
    Wiped<uint8_t[CRH_BYTES + P.k * P.w1_poly_bytes]> commitment;  // mu || w1Encode(w1)
    uint8_t *w1_bytes = *commitment + CRH_BYTES;
    std::memcpy(*commitment, mu, CRH_BYTES);
    NttPoly &c_hat = y_hat->p[0];  // NTT(c) once w is computed, when NTT(y) is no longer needed
    uint8_t *ctilde = sig;  // the candidate commitment hash is built in place
    // y for kappa = 0, l, 2l, ...; with the vector permutation, drawn in the
    // lanes beside the commitment hashes.
    MaskPool<P.gamma1_bits, P.l> mask(*rhopp, cpu::use_avx2());

    // The rejection loop of Algorithm 7, bounded as FIPS 204 Appendix C
    // allows: a valid key needs more than SIGN_MAX_ITERATIONS candidates only
    // with negligible probability, while a crafted key (extreme s1, s2, t0)
    // would otherwise keep it rejecting for seconds.
    *iterations = 0;
    if (bound > SIGN_MAX_ITERATIONS) bound = SIGN_MAX_ITERATIONS;
    for (uint32_t iteration = 0; iteration < bound; iteration++) {
        *iterations = iteration + 1;
        // y = ExpandMask(rho'', kappa) with kappa = l * iteration; w =
        // NTT^-1(A o NTT(y)); w1 = HighBits(w).
        mask.next(yz->p);
        for (int r = 0; r < P.l; r++) ntt(y_hat->p[r], yz->p[r]);
        for (int i = 0; i < P.k; i++) {
            row_product_mont(*prod, a[i], y_hat->p, P.l);
            invntt_tomont(w->p[i], *prod);
            poly_highbits<G2>(w1_bytes + static_cast<size_t>(i) * P.w1_poly_bytes, w->p[i].c);
        }
        // ctilde = H(mu || w1Encode(w1), lambda/4); c = SampleInBall(ctilde).
        mask.hash(ctilde, P.ctilde_bytes, *commitment, sizeof *commitment);
        KV_PUBLIC(ctilde, P.ctilde_bytes);  // the challenge is public (it is in the signature)
        sample_in_ball<P.tau>(*tmp, ctilde, P.ctilde_bytes);
        // c's tau terms, gathered without a branch per coefficient (c is
        // public, but its positions are random: a branch would mispredict
        // on most terms). Every coefficient writes the next slot, which only
        // a nonzero one keeps: one spare slot for the zeros after the last.
        ChallengeTerms<P.tau + 1> terms;
        int n_terms = 0;
        for (int i = 0; i < N; i++) {
            const int32_t ci = tmp->c[i];
            terms.pos[n_terms] = static_cast<uint8_t>(i);
            terms.sign[n_terms] = static_cast<int8_t>(ci);
            n_terms += ci != 0;
        }

        // The checks of Algorithm 7 commute (a candidate is kept only when all
        // pass), so the one that rejects most often (LowBits of r, about
        // 60 % of the candidates) comes first.
        // r = w - c s2 (kept in w); reject when ||LowBits(r)|| >= gamma2 - beta.
        uint32_t reject = 0;
        for (int i = 0; i < P.k; i++) {
            challenge_product(tmp->c, terms.pos, terms.sign, n_terms, (*s12)[P.l + i]);
            reject |= poly_lowbits<G2>(w->p[i].c, tmp->c, G2 - P.beta);
        }
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;

        // z = y + c s1; reject when ||z|| >= gamma1 - beta.
        for (int r = 0; r < P.l; r++) {
            challenge_product(tmp->c, terms.pos, terms.sign, n_terms, (*s12)[r]);
            reject |= poly_add_centred(yz->p[r].c, yz->p[r].c, tmp->c, P.gamma1 - P.beta);
        }
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;

        // Reject when ||c t0|| >= gamma2; h = MakeHint(-c t0, r + c t0) (kept
        // in w); reject when it has more than omega ones.
        // NTT(c), only for the candidates that get this far.
        for (int i = 0; i < N; i++) tmp->c[i] = 0;
        for (int t = 0; t < n_terms; t++) tmp->c[terms.pos[t]] = terms.sign[t];
        ntt(c_hat, *tmp);
        uint32_t hints = 0;
        for (int i = 0; i < P.k; i++) {
            pointwise_mont(*prod, c_hat, t0_hat->p[i]);
            invntt_tomont(*tmp, *prod);
            reject |= poly_make_hint<G2>(w->p[i].c, tmp->c, &hints);
        }
        reject |= ct::mask_lt32(static_cast<uint32_t>(P.omega), hints);
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;

        // sigEncode(ctilde, z, h); ctilde is already in place.
        KV_PUBLIC(yz->p, sizeof yz->p);  // the accepted z and h are the signature
        KV_PUBLIC(w->p, sizeof w->p);
        for (int r = 0; r < P.l; r++) encode_z<P>(sig + L::SIG_Z + static_cast<size_t>(r) * P.z_poly_bytes, yz->p[r]);
        pack_hints<P.k, P.omega>(sig + L::SIG_H, w->p);
        return 0;
    }
    secure_zero(sig, P.sig_bytes);
    return -1;
}

template <Params P>
int sign_internal(uint8_t *sig, const uint8_t *mprime, size_t mlen, const uint8_t rnd[SEED_BYTES],
                  const uint8_t *sk) {
    uint8_t mu[CRH_BYTES];
    message_representative(mu, sk + Layout<P>::SK_TR, mprime, mlen, nullptr, 0, nullptr, 0);
    return sign_mu<P>(sig, mu, rnd, sk);
}

template <Params P>
int sign_message(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen,
                 const uint8_t rnd[SEED_BYTES], const uint8_t *sk) {
    if (ctxlen > 255) {
        secure_zero(sig, P.sig_bytes);
        return -1;
    }
    const uint8_t prefix[2] = {0, static_cast<uint8_t>(ctxlen)};
    uint8_t mu[CRH_BYTES];
    message_representative(mu, sk + Layout<P>::SK_TR, prefix, 2, ctx, ctxlen, m, mlen);
    return sign_mu<P>(sig, mu, rnd, sk);
}

#define KV_MLDSA_SIGN(P)                                                                                  \
    template int sign_mu<P>(uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);                \
    template int sign_mu_bounded<P>(uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *, uint32_t,    \
                                    uint32_t *);                                                           \
    template int sign_internal<P>(uint8_t *, const uint8_t *, size_t, const uint8_t *, const uint8_t *);   \
    template int sign_message<P>(uint8_t *, const uint8_t *, size_t, const uint8_t *, size_t,             \
                                 const uint8_t *, const uint8_t *);
KV_MLDSA_SIGN(ML_DSA_44)
KV_MLDSA_SIGN(ML_DSA_65)
KV_MLDSA_SIGN(ML_DSA_87)

}  // namespace kv::mldsa
