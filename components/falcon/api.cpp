// The signing interface of Falcon-512 and Falcon-1024 (fixed-length, padded
// signatures; Falcon specification v1.2, section 3.11.3): one unit over the
// parameter set, drawing all randomness from randombytes, stamped once per
// family (common/sign_entry.h). Signed messages are signature || message.
#include <cstring>

#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "common/sign_entry.h"
#include "components/falcon/falcon.h"
#include "components/falcon/hash_to_point.h"

namespace kv::falcon {
namespace {

template <const Params &P>
struct Unit {
    static constexpr size_t PK = P.pk_bytes, SK = P.sk_bytes, SIG = P.sig_bytes;
    static constexpr Attach ATTACH = Attach::SignatureFirst;

    // One 48-byte draw seeds the key generator.
    [[nodiscard]] static int keypair(uint8_t *pk, uint8_t *sk) {
        uint8_t seed[SEED_BYTES];
        WipeOnExit wipe_seed(seed, sizeof seed);
        if (randombytes(seed, sizeof seed) != 0) return -1;
        return keygen_from_seed(P, pk, sk, seed);
    }

    // Decode and check the key before any draw (sign_core checks the NTRU
    // equation before calling prepare); then the 40-byte nonce straight into
    // the signature, the hashed point, the 48-byte sampler seed.
    [[nodiscard]] static int sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk) {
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
        return sign_core(P, sig, *b, prepare);
    }

    [[nodiscard]] static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                    const uint8_t *pk) {
        return falcon::verify(P, sig, siglen, m, mlen, pk);
    }
};

}  // namespace
}  // namespace kv::falcon

KV_SIGN_ENTRY_POINTS(PQCLEAN_FALCON512_CLEAN_, ATTACHED, kv::falcon::Unit<kv::falcon::FALCON512>)
KV_SIGN_ENTRY_POINTS(PQCLEAN_FALCON1024_CLEAN_, ATTACHED, kv::falcon::Unit<kv::falcon::FALCON1024>)
