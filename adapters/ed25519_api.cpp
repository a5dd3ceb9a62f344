// The Ed25519 family's signing interface: pure Ed25519 of RFC 8032 section
// 5.1 (key generation 5.1.5, signing 5.1.6, verification 5.1.7 in its
// cofactorless form) with SHA-512 of FIPS 180-4.
//
// Key layouts: public key = encoding of A (32 bytes); secret key = seed (32
// bytes) followed by the public key as generated (32 bytes). Signature = R
// (32 bytes) followed by S (32 bytes, little-endian).
//
// Verification rules: the signature length must be at least 64 and only its
// first 64 bytes are read; S must be below 2^253 (it is not compared with L);
// the public key's y is taken mod p, a zero x may carry either sign bit and
// small-order keys are not refused; R is never decoded but compared as bytes
// with the canonical encoding of [S]B - [k]A.
#include "adapters/ed25519_api.h"

#include <cstring>

#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "common/sign_entry.h"
#include "components/ed25519/ed25519.h"

namespace kv::ed25519 {
namespace {

constexpr size_t kSeedBytes = 32;
constexpr size_t kSigBytes = 64;

// az <- SHA-512(seed) with the scalar half clamped (RFC 8032 section 5.1.5):
// az[0..32) is the secret scalar a, az[32..64) the nonce prefix.
void expand_seed(uint8_t az[64], const uint8_t seed[kSeedBytes]) {
    crypto_hash_sha512(az, seed, kSeedBytes);
    az[0] &= 248;
    az[31] &= 63;
    az[31] |= 64;
}

// out <- encoding of scalar B, scalar < 2^255.
void encode_base_multiple(uint8_t out[32], const uint8_t scalar[32]) {
    ge_p3 p;
    WipeOnExit wipe_p(&p, sizeof p);
    ge_scalarmult_base(&p, scalar);
    ge_p3_tobytes(out, &p);
}

// The checks that come before any hashing. Returns 0 and -A in *minus_a, or
// -1 when S is not below 2^253 or the public key does not decode.
[[nodiscard]] int precheck(ge_p3 *minus_a, const uint8_t sig[64], const uint8_t pk[32]) {
    if (sig[63] & 224) return -1;
    if (ge_frombytes_negate_vartime(minus_a, pk) != 0) return -1;
    return 0;
}

// out <- encoding of [s]B + [k](-A), k the reduced hash in k64[0..32).
void recompute_r(uint8_t out[32], const uint8_t k64[64], const ge_p3 *minus_a, const uint8_t s[32]) {
    ge_p2 r;
    ge_double_scalarmult_vartime(&r, k64, minus_a, s);
    ge_tobytes(out, &r);
}

}  // namespace

void keypair_from_seed(uint8_t pk[32], uint8_t sk[64]) {
    uint8_t az[64];
    WipeOnExit wipe_az(az, sizeof az);
    expand_seed(az, sk);
    encode_base_multiple(pk, az);
    std::memmove(sk + kSeedBytes, pk, 32);
}

namespace {

// The family's unit for the stamping layer (common/sign_entry.h).
struct Unit {
    static constexpr size_t PK = 32, SK = 64, SIG = kSigBytes;
    static constexpr Attach ATTACH = Attach::SignatureFirst;

    // The seed goes straight into the secret key; a generator failure yields
    // no key (the layer wipes both outputs).
    [[nodiscard]] static int keypair(uint8_t *pk, uint8_t *sk) {
        if (randombytes(sk, kSeedBytes) != 0) return -1;
        keypair_from_seed(pk, sk);
        return 0;
    }

    // The secret key is read completely before sig is written; sig must not
    // overlap m, which is read after sig's second half has been used as
    // scratch (prefix, then A).
    [[nodiscard]] static int sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk) {
        uint8_t pk[32], az[64], nonce[64], k[64];
        WipeOnExit wipe_az(az, sizeof az), wipe_nonce(nonce, sizeof nonce);
        std::memcpy(pk, sk + kSeedBytes, 32);
        expand_seed(az, sk);

        // r = SHA-512(prefix || M) mod L, streamed from the caller's message.
        SHA512_CTX ctx;
        WipeOnExit wipe_ctx(&ctx, sizeof ctx);
        std::memmove(sig + 32, az + 32, 32);
        SHA512_Init(&ctx);
        SHA512_Update(&ctx, sig + 32, 32);
        SHA512_Update(&ctx, m, mlen);
        SHA512_Final(nonce, &ctx);
        sc_reduce(nonce);

        // R = r B; k = SHA-512(R || A || M) mod L with A as stored in sk.
        encode_base_multiple(sig, nonce);
        std::memmove(sig + 32, pk, 32);
        SHA512_Init(&ctx);
        SHA512_Update(&ctx, sig, 64);
        SHA512_Update(&ctx, m, mlen);
        SHA512_Final(k, &ctx);
        sc_reduce(k);

        // S = (k a + r) mod L.
        sc_muladd(sig + 32, k, az, nonce);
        return 0;
    }

    [[nodiscard]] static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                    const uint8_t *pk) {
        if (siglen < kSigBytes) return -1;
        ge_p3 minus_a;
        if (precheck(&minus_a, sig, pk) != 0) return -1;

        uint8_t k[64], rcheck[32];
        SHA512_CTX ctx;
        SHA512_Init(&ctx);
        SHA512_Update(&ctx, sig, 32);
        SHA512_Update(&ctx, pk, 32);
        SHA512_Update(&ctx, m, mlen);
        SHA512_Final(k, &ctx);
        sc_reduce(k);

        recompute_r(rcheck, k, &minus_a, sig + 32);
        return crypto_verify_32(rcheck, sig);
    }
};

}  // namespace
}  // namespace kv::ed25519

KV_SIGN_ENTRY_POINTS(ed25519_, ATTACHED, kv::ed25519::Unit)
