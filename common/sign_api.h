// The uniform signing interface of every family: sizes, entry points and what
// each entry point leaves behind. Each row of common/families.def gives here
//   kv::<CPREFIX>_PUBLICKEYBYTES, _SECRETKEYBYTES, _BYTES
// and declares <ep>crypto_sign_keypair, _signature and _verify, plus
// <ep>crypto_sign and _open where the row offers the attached forms, and the
// four _ctx forms (a context string ctx[0..ctxlen) bound into the signature)
// where it offers those. Every family stamps its entry points through
// common/sign_entry.h, which keeps the contract below.
//
// Arguments: outputs first, key last. Keys carry no length: exactly the
// family's key size is read from the key pointer. Outputs need no alignment.
// Results: 0 success, -1 failure; verification: 0 valid, -1 not.
//
// On success and on failure, for every family (PK, SK, SIG: the three sizes):
//   keypair(pk, sk)                      0: pk[0..PK) and sk[0..SK) written.
//                                        -1: pk[0..PK) and sk[0..SK) zeroed.
//   signature(sig, siglen, m, mlen, sk)  0: sig[0..SIG) written, *siglen = SIG.
//                                        -1: sig[0..SIG) zeroed, *siglen = 0.
//   verify(sig, siglen, m, mlen, pk)     writes nothing.
//   sign(sm, smlen, m, mlen, sk)         sm: room for mlen + SIG bytes; m may
//                                        overlap it. 0: the signed message
//                                        (signature and message, in the
//                                        family's order) in sm[0..mlen + SIG),
//                                        *smlen = mlen + SIG.
//                                        -1: sm[0..mlen + SIG) zeroed, *smlen = 0.
//   open(m, mlen, sm, smlen, pk)         m: room for smlen bytes; it may overlap
//                                        sm. 0 (valid): the message in m[0..*mlen),
//                                        *mlen = smlen - SIG.
//                                        -1 (invalid, or shorter than SIG): m[0..smlen)
//                                        zeroed, *mlen = 0.
// The _ctx forms behave as the forms without. Nothing is written outside the
// ranges named. A failure of randombytes ends the operation at that draw (no
// retry, no later draw) with the failure result: it never yields a key or a
// signature. Signing fails for a failed draw, a secret key refused, or a
// context string too long; verification rules on siglen are the family's.
#pragma once
#include <cstddef>
#include <cstdint>

#define KV_FAMILY_EVERY_ROW 1

namespace kv {
#define KV_FAMILY(p, P, ep, name, pk, sk, sig, forms, stack, dk, ds, dv) \
    inline constexpr size_t P##_PUBLICKEYBYTES = pk;              \
    inline constexpr size_t P##_SECRETKEYBYTES = sk;              \
    inline constexpr size_t P##_BYTES = sig;
#include "common/families.def"
#undef KV_FAMILY
}  // namespace kv

// The declarations of each form (the rows' forms column).
#define KV_DECLARE_DETACHED(ep)                                                                           \
    [[nodiscard]] int ep##crypto_sign_keypair(uint8_t *pk, uint8_t *sk);                                  \
    [[nodiscard]] int ep##crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, \
                                                const uint8_t *sk);                                       \
    [[nodiscard]] int ep##crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, \
                                             const uint8_t *pk);
#define KV_DECLARE_ATTACHED(ep)                                                                                    \
    KV_DECLARE_DETACHED(ep)                                                                                        \
    [[nodiscard]] int ep##crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk); \
    [[nodiscard]] int ep##crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen,              \
                                           const uint8_t *pk);
#define KV_DECLARE_ATTACHED_CTX(ep)                                                                             \
    KV_DECLARE_ATTACHED(ep)                                                                                     \
    [[nodiscard]] int ep##crypto_sign_signature_ctx(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, \
                                                    const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);      \
    [[nodiscard]] int ep##crypto_sign_verify_ctx(const uint8_t *sig, size_t siglen, const uint8_t *m,           \
                                                 size_t mlen, const uint8_t *ctx, size_t ctxlen,                \
                                                 const uint8_t *pk);                                            \
    [[nodiscard]] int ep##crypto_sign_ctx(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen,            \
                                          const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);                \
    [[nodiscard]] int ep##crypto_sign_open_ctx(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen,       \
                                               const uint8_t *ctx, size_t ctxlen, const uint8_t *pk);

extern "C" {
#define KV_FAMILY(p, P, ep, name, pk, sk, sig, forms, stack, dk, ds, dv) KV_DECLARE_##forms(ep)
#include "common/families.def"
#undef KV_FAMILY
}  // extern "C"

#undef KV_DECLARE_DETACHED
#undef KV_DECLARE_ATTACHED
#undef KV_DECLARE_ATTACHED_CTX
#undef KV_FAMILY_EVERY_ROW
