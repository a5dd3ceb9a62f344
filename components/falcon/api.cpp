// The signing interface of Falcon-512 and Falcon-1024 (fixed-length, padded
// signatures; Falcon specification v1.2, section 3.11.3): one template over
// the parameter set, drawing all randomness from randombytes.
#include <cstring>

#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "common/sign_api.h"
#include "components/falcon/falcon.h"
#include "components/falcon/hash_to_point.h"

namespace kv::falcon {
namespace {

// One 48-byte draw seeds the key generator.
template <const Params &P>
[[nodiscard]] int api_keypair(uint8_t *pk, uint8_t *sk) {
    uint8_t seed[SEED_BYTES];
    WipeOnExit wipe_seed(seed, sizeof seed);
    int r = -1;
    if (randombytes(seed, sizeof seed) == 0) r = keygen_from_seed(P, pk, sk, seed);
    if (r != 0) {
        secure_zero(pk, P.pk_bytes);
        secure_zero(sk, P.sk_bytes);
    }
    return r;
}

// Decode and check the key before any draw (sign_core checks the NTRU
// equation before calling prepare); then the 40-byte nonce straight into the
// signature, the hashed point, the 48-byte sampler seed.
template <const Params &P>
[[nodiscard]] int api_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk) {
    Wiped<BasisOf<P.n>> b;  // sized for the degree
    if (decode_secret_key(P, *b, sk) != 0) return -1;
    struct Msg {
        const uint8_t *m;
        size_t mlen;
    } msg{m, mlen};
    const SignPrepare prepare{&msg, [](void *ctx, uint8_t *sg, uint16_t *c, uint8_t *seed) {
        const Msg &g = *static_cast<const Msg *>(ctx);
        if (randombytes(sg + 1, NONCE_BYTES) != 0) return -1;
        hash_to_point(c, P.logn, sg + 1, g.m, g.mlen);
        return randombytes(seed, SEED_BYTES) == 0 ? 0 : -1;
    }};
    if (sign_core(P, sig, *b, prepare) != 0) {
        secure_zero(sig, P.sig_bytes);
        return -1;
    }
    *siglen = P.sig_bytes;
    return 0;
}

template <const Params &P>
[[nodiscard]] int api_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk) {
    return verify(P, sig, siglen, m, mlen, pk);
}

// Attached form: signature (fixed length) followed by the message.
template <const Params &P>
[[nodiscard]] int api_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk) {
    if (mlen != 0) std::memmove(sm + P.sig_bytes, m, mlen);  // m may be null when empty
    size_t siglen = 0;
    if (api_signature<P>(sm, &siglen, sm + P.sig_bytes, mlen, sk) != 0) {
        secure_zero(sm, P.sig_bytes + mlen);
        return -1;
    }
    *smlen = P.sig_bytes + mlen;
    return 0;
}

template <const Params &P>
[[nodiscard]] int api_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk) {
    if (smlen < P.sig_bytes || sm[0] != P.sig_header()) return -1;
    const size_t len = smlen - P.sig_bytes;
    if (verify(P, sm, P.sig_bytes, sm + P.sig_bytes, len, pk) != 0) return -1;
    std::memmove(m, sm + P.sig_bytes, len);
    *mlen = len;
    return 0;
}

static_assert(FALCON512.pk_bytes == FALCON512_PUBLICKEYBYTES && FALCON512.sk_bytes == FALCON512_SECRETKEYBYTES &&
              FALCON512.sig_bytes == FALCON512_BYTES);
static_assert(FALCON1024.pk_bytes == FALCON1024_PUBLICKEYBYTES &&
              FALCON1024.sk_bytes == FALCON1024_SECRETKEYBYTES && FALCON1024.sig_bytes == FALCON1024_BYTES);

}  // namespace
}  // namespace kv::falcon

using kv::falcon::FALCON1024;
using kv::falcon::FALCON512;

extern "C" {
int PQCLEAN_FALCON512_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk) {
    return kv::falcon::api_keypair<FALCON512>(pk, sk);
}
int PQCLEAN_FALCON512_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen,
                                                  const uint8_t *sk) {
    return kv::falcon::api_signature<FALCON512>(sig, siglen, m, mlen, sk);
}
int PQCLEAN_FALCON512_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                               const uint8_t *pk) {
    return kv::falcon::api_verify<FALCON512>(sig, siglen, m, mlen, pk);
}
int PQCLEAN_FALCON512_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen,
                                        const uint8_t *sk) {
    return kv::falcon::api_sign<FALCON512>(sm, smlen, m, mlen, sk);
}
int PQCLEAN_FALCON512_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen,
                                             const uint8_t *pk) {
    return kv::falcon::api_open<FALCON512>(m, mlen, sm, smlen, pk);
}

int PQCLEAN_FALCON1024_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk) {
    return kv::falcon::api_keypair<FALCON1024>(pk, sk);
}
int PQCLEAN_FALCON1024_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen,
                                                   const uint8_t *sk) {
    return kv::falcon::api_signature<FALCON1024>(sig, siglen, m, mlen, sk);
}
int PQCLEAN_FALCON1024_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                                const uint8_t *pk) {
    return kv::falcon::api_verify<FALCON1024>(sig, siglen, m, mlen, pk);
}
int PQCLEAN_FALCON1024_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen,
                                         const uint8_t *sk) {
    return kv::falcon::api_sign<FALCON1024>(sm, smlen, m, mlen, sk);
}
int PQCLEAN_FALCON1024_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen,
                                              const uint8_t *pk) {
    return kv::falcon::api_open<FALCON1024>(m, mlen, sm, smlen, pk);
}
}
