// ML-DSA (FIPS 204): the deterministic algorithms behind the signing
// interface, for the three parameter sets of params.h. Results: 0 success,
// -1 failure; arguments: outputs first, key last. Keys and signatures have
// the exact sizes P.pk_bytes, P.sk_bytes, P.sig_bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/mldsa/params.h"

namespace kv::mldsa {

// ML-DSA.KeyGen_internal (Algorithm 6) from the 32-byte seed xi.
template <Params P>
void keygen_internal(uint8_t *pk, uint8_t *sk, const uint8_t xi[SEED_BYTES]);

// ML-DSA.Sign_internal (Algorithm 7) given the 64-byte message
// representative mu directly (the "external mu" form) and the 32 bytes rnd
// (all zero for the deterministic variant). Any sk of P.sk_bytes is taken as
// a key. Returns 0 with sig filled, or -1 with sig zeroed when the rejection
// loop reaches its bound, SIGN_MAX_ITERATIONS candidates.
template <Params P>
[[nodiscard]] int sign_mu(uint8_t *sig, const uint8_t mu[CRH_BYTES], const uint8_t rnd[SEED_BYTES], const uint8_t *sk);

// sign_mu with the loop's bound given (1 to SIGN_MAX_ITERATIONS; sign_mu
// uses SIGN_MAX_ITERATIONS): also stores in *iterations the number of
// candidates computed (public: the rejection loop's length).
template <Params P>
[[nodiscard]] int sign_mu_bounded(uint8_t *sig, const uint8_t mu[CRH_BYTES], const uint8_t rnd[SEED_BYTES],
                                  const uint8_t *sk, uint32_t bound, uint32_t *iterations);

// ML-DSA.Sign_internal (Algorithm 7) on the formatted message M' (mlen bytes):
// mu = H(tr || M', 64). Results as sign_mu.
template <Params P>
[[nodiscard]] int sign_internal(uint8_t *sig, const uint8_t *mprime, size_t mlen, const uint8_t rnd[SEED_BYTES],
                  const uint8_t *sk);

// ML-DSA.Sign (Algorithm 2) with rnd given: M' = 0x00 || |ctx| || ctx || M.
// -1 when ctxlen > 255 (sig zeroed), else as sign_mu.
template <Params P>
[[nodiscard]] int sign_message(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen,
                 const uint8_t rnd[SEED_BYTES], const uint8_t *sk);

// ML-DSA.Verify_internal (Algorithm 8) given mu directly: 0 when sig (siglen
// bytes; any length other than P.sig_bytes fails) is valid, -1 otherwise.
template <Params P>
[[nodiscard]] int verify_mu(const uint8_t *sig, size_t siglen, const uint8_t mu[CRH_BYTES], const uint8_t *pk);

// ML-DSA.Verify_internal (Algorithm 8) on the formatted message M'.
template <Params P>
[[nodiscard]] int verify_internal(const uint8_t *sig, size_t siglen, const uint8_t *mprime, size_t mlen, const uint8_t *pk);

// ML-DSA.Verify (Algorithm 3): -1 when ctxlen > 255, else as verify_internal
// on M' = 0x00 || |ctx| || ctx || M.
template <Params P>
[[nodiscard]] int verify_message(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx,
                   size_t ctxlen, const uint8_t *pk);

// mu = H(tr || M', 64) where M' is the concatenation of up to three pieces
// (pointers may be null when their length is 0). tr: 64 bytes.
void message_representative(uint8_t mu[CRH_BYTES], const uint8_t tr[CRH_BYTES], const uint8_t *a, size_t alen,
                            const uint8_t *b, size_t blen, const uint8_t *c, size_t clen);

#define KV_MLDSA_DECLARE(P)                                                                                    \
    extern template void keygen_internal<P>(uint8_t *, uint8_t *, const uint8_t *);                            \
    extern template int sign_mu<P>(uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);              \
    extern template int sign_mu_bounded<P>(uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *,       \
                                           uint32_t, uint32_t *);                                              \
    extern template int sign_internal<P>(uint8_t *, const uint8_t *, size_t, const uint8_t *, const uint8_t *); \
    extern template int sign_message<P>(uint8_t *, const uint8_t *, size_t, const uint8_t *, size_t,           \
                                        const uint8_t *, const uint8_t *);                                     \
    extern template int verify_mu<P>(const uint8_t *, size_t, const uint8_t *, const uint8_t *);               \
    extern template int verify_internal<P>(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);  \
    extern template int verify_message<P>(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *,   \
                                          size_t, const uint8_t *);
KV_MLDSA_DECLARE(ML_DSA_44)
KV_MLDSA_DECLARE(ML_DSA_65)
KV_MLDSA_DECLARE(ML_DSA_87)
#undef KV_MLDSA_DECLARE

}  // namespace kv::mldsa
