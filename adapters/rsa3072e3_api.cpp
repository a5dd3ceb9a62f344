// RSA-3072 (e=3) PSS: RSASSA-PSS (RFC 8017) with SHA-256, MGF1-SHA-256 and a 32-byte salt,
// modulus of 3072 bits, public exponent 3.
#include "adapters/rsa_unit.h"
#include "common/sign_api.h"

namespace {
// One constant feeds both the size checks and the template argument, so the checked sizes are
// those of the stamped unit.
constexpr kv::rsa::Params kParams{3072, 3};
// A 3072-bit modulus takes 3072 / 8 = 384 bytes; a differing public constant stops the build.
static_assert(kParams.modulus_bytes() == kv::RSA3072E3PSS_PUBLICKEYBYTES);
static_assert(kParams.modulus_bytes() == kv::RSA3072E3PSS_BYTES);
// Five CRT values of 3072 / 16 = 192 bytes each: 960 bytes.
static_assert(kParams.secret_key_bytes() == kv::RSA3072E3PSS_SECRETKEYBYTES);
using Unit = RsaUnit<kParams>;
}  // namespace

// The generator context lives on this call's stack, so calls share no generator state here.
extern "C" int rsa3072e3pss_crypto_sign_keypair(uint8_t *pk, uint8_t *sk) { return Unit::keypair(pk, sk); }

extern "C" int rsa3072e3pss_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen,
                                                  const uint8_t *sk) {
    return Unit::signature(sig, siglen, m, mlen, sk);
}

extern "C" int rsa3072e3pss_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                               const uint8_t *pk) {
    // siglen passes through unchanged; judging the length is left to pss_verify.
    return Unit::verify(sig, siglen, m, mlen, pk);
}
