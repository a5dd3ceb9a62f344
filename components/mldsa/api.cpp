// The signing interface of ML-DSA-44, -65 and -87: key pair, detached and
// attached signatures with and without a context string (FIPS 204
// Algorithms 1-3, hedged: 32 fresh bytes of rnd per signature), over the
// deterministic algorithms of mldsa.h. One unit over the parameter set,
// stamped once per family (common/sign_entry.h); signed messages are
// signature || message.
#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "common/sign_entry.h"
#include "components/mldsa/mldsa.h"

namespace kv::mldsa {
namespace {

template <Params P>
struct Unit {
    static constexpr size_t PK = P.pk_bytes, SK = P.sk_bytes, SIG = P.sig_bytes;
    static constexpr Attach ATTACH = Attach::SignatureFirst;

    // ML-DSA.KeyGen (Algorithm 1): xi from randombytes.
    [[nodiscard]] static int keypair(uint8_t *pk, uint8_t *sk) {
        Wiped<uint8_t[SEED_BYTES]> xi;
        if (randombytes(*xi, SEED_BYTES) != 0) return -1;
        keygen_internal<P>(pk, sk, *xi);
        return 0;
    }

    // ML-DSA.Sign (Algorithm 2), hedged. Fails for a context over 255 bytes
    // (before any draw), a failed draw of rnd, or a secret key refused.
    [[nodiscard]] static int sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen,
                                  const uint8_t *sk) {
        if (ctxlen > 255) return -1;
        Wiped<uint8_t[SEED_BYTES]> rnd;
        if (randombytes(*rnd, SEED_BYTES) != 0) return -1;
        return sign_message<P>(sig, m, mlen, ctx, ctxlen, *rnd, sk);
    }

    // ML-DSA.Verify (Algorithm 3).
    [[nodiscard]] static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                    const uint8_t *ctx, size_t ctxlen, const uint8_t *pk) {
        return verify_message<P>(sig, siglen, m, mlen, ctx, ctxlen, pk);
    }
};

}  // namespace
}  // namespace kv::mldsa

KV_SIGN_ENTRY_POINTS(PQCLEAN_MLDSA44_CLEAN_, ATTACHED_CTX, kv::mldsa::Unit<kv::mldsa::ML_DSA_44>)
KV_SIGN_ENTRY_POINTS(PQCLEAN_MLDSA65_CLEAN_, ATTACHED_CTX, kv::mldsa::Unit<kv::mldsa::ML_DSA_65>)
KV_SIGN_ENTRY_POINTS(PQCLEAN_MLDSA87_CLEAN_, ATTACHED_CTX, kv::mldsa::Unit<kv::mldsa::ML_DSA_87>)
