// The signing interface of ML-DSA-44, -65 and -87 (common/sign_api.h): key
// pair, detached and attached signatures with and without a context string
// (FIPS 204 Algorithms 1-3, hedged: 32 fresh bytes of rnd per signature), over
// the deterministic algorithms of mldsa.h.
#include <cstring>

#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "common/sign_api.h"
#include "components/mldsa/mldsa.h"

namespace kv::mldsa {
namespace {

// ML-DSA.KeyGen (Algorithm 1): xi from randombytes. A failed draw leaves
// both keys zeroed and returns -1.
template <Params P>
[[nodiscard]] int keypair(uint8_t *pk, uint8_t *sk) {
    Wiped<uint8_t[SEED_BYTES]> xi;
    if (randombytes(*xi, SEED_BYTES) != 0) {
        secure_zero(pk, P.pk_bytes);
        secure_zero(sk, P.sk_bytes);
        return -1;
    }
    keygen_internal<P>(pk, sk, *xi);
    return 0;
}

// ML-DSA.Sign (Algorithm 2), hedged. On failure (context over 255 bytes, a
// failed draw of rnd) sig is zeroed, *siglen is 0 and the result is -1.
template <Params P>
[[nodiscard]] int signature_ctx(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen,
                  const uint8_t *sk) {
    *siglen = 0;
    if (ctxlen > 255) {
        secure_zero(sig, P.sig_bytes);
        return -1;
    }
    Wiped<uint8_t[SEED_BYTES]> rnd;
    if (randombytes(*rnd, SEED_BYTES) != 0) {
        secure_zero(sig, P.sig_bytes);
        return -1;
    }
    if (sign_message<P>(sig, m, mlen, ctx, ctxlen, *rnd, sk) != 0) return -1;
    *siglen = P.sig_bytes;
    return 0;
}

// Attached form: sm = signature || message (the message may already lie at
// sm + sig_bytes). On failure sm is zeroed over sig_bytes + mlen and
// *smlen is 0.
template <Params P>
[[nodiscard]] int sign_attached(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen,
                  const uint8_t *sk) {
    if (mlen != 0) std::memmove(sm + P.sig_bytes, m, mlen);  // m may be null when empty
    size_t siglen = 0;
    if (signature_ctx<P>(sm, &siglen, sm + P.sig_bytes, mlen, ctx, ctxlen, sk) != 0) {
        secure_zero(sm, P.sig_bytes + mlen);
        *smlen = 0;
        return -1;
    }
    *smlen = P.sig_bytes + mlen;
    return 0;
}

// Opens sm = signature || message. Valid: the message goes to m, *mlen is
// its length, 0. Otherwise (shorter than a signature, or invalid): m is
// zeroed over smlen bytes, *mlen is 0, -1.
template <Params P>
[[nodiscard]] int open_attached(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *ctx, size_t ctxlen,
                  const uint8_t *pk) {
    if (smlen >= P.sig_bytes &&
        verify_message<P>(sm, P.sig_bytes, sm + P.sig_bytes, smlen - P.sig_bytes, ctx, ctxlen, pk) == 0) {
        *mlen = smlen - P.sig_bytes;
        std::memmove(m, sm + P.sig_bytes, *mlen);
        return 0;
    }
    *mlen = 0;
    std::memset(m, 0, smlen);
    return -1;
}

}  // namespace
}  // namespace kv::mldsa

#define KV_MLDSA_ENTRY_POINTS(NAME, P)                                                                          \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk) {                      \
        return kv::mldsa::keypair<P>(pk, sk);                                                                   \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_signature_ctx(uint8_t *sig, size_t *siglen,              \
                                                                    const uint8_t *m, size_t mlen,              \
                                                                    const uint8_t *ctx, size_t ctxlen,          \
                                                                    const uint8_t *sk) {                        \
        return kv::mldsa::signature_ctx<P>(sig, siglen, m, mlen, ctx, ctxlen, sk);                              \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, \
                                                                size_t mlen, const uint8_t *sk) {               \
        return kv::mldsa::signature_ctx<P>(sig, siglen, m, mlen, nullptr, 0, sk);                               \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_verify_ctx(const uint8_t *sig, size_t siglen,            \
                                                                 const uint8_t *m, size_t mlen,                 \
                                                                 const uint8_t *ctx, size_t ctxlen,             \
                                                                 const uint8_t *pk) {                           \
        return kv::mldsa::verify_message<P>(sig, siglen, m, mlen, ctx, ctxlen, pk);                             \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, \
                                                             size_t mlen, const uint8_t *pk) {                  \
        return kv::mldsa::verify_message<P>(sig, siglen, m, mlen, nullptr, 0, pk);                              \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_ctx(uint8_t *sm, size_t *smlen, const uint8_t *m,        \
                                                          size_t mlen, const uint8_t *ctx, size_t ctxlen,       \
                                                          const uint8_t *sk) {                                  \
        return kv::mldsa::sign_attached<P>(sm, smlen, m, mlen, ctx, ctxlen, sk);                                \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, \
                                                      const uint8_t *sk) {                                      \
        return kv::mldsa::sign_attached<P>(sm, smlen, m, mlen, nullptr, 0, sk);                                 \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_open_ctx(uint8_t *m, size_t *mlen, const uint8_t *sm,    \
                                                               size_t smlen, const uint8_t *ctx, size_t ctxlen, \
                                                               const uint8_t *pk) {                             \
        return kv::mldsa::open_attached<P>(m, mlen, sm, smlen, ctx, ctxlen, pk);                                \
    }                                                                                                           \
    extern "C" int PQCLEAN_##NAME##_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm,        \
                                                           size_t smlen, const uint8_t *pk) {                   \
        return kv::mldsa::open_attached<P>(m, mlen, sm, smlen, nullptr, 0, pk);                                 \
    }

KV_MLDSA_ENTRY_POINTS(MLDSA44, kv::mldsa::ML_DSA_44)
KV_MLDSA_ENTRY_POINTS(MLDSA65, kv::mldsa::ML_DSA_65)
KV_MLDSA_ENTRY_POINTS(MLDSA87, kv::mldsa::ML_DSA_87)
