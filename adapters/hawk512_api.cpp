// HAWK-512 signing unit: the shared HAWK unit template with logn = 9
// (public key 1024, secret key 184, signature 555 bytes).
#include "adapters/hawk_unit.h"
#include "common/sign_api.h"

namespace {
struct Hawk512 {
    static constexpr unsigned LOGN = 9;
    static constexpr size_t PUBLICKEYBYTES = kv::HAWK512_PUBLICKEYBYTES;
    static constexpr size_t SECRETKEYBYTES = kv::HAWK512_SECRETKEYBYTES;
    static constexpr size_t BYTES = kv::HAWK512_BYTES;
};
using U = kv::hawk_api::Unit<Hawk512>;
const char ALGNAME[] = "Hawk-512";
}  // namespace

extern "C" {
int hawk512_crypto_sign_keypair(uint8_t *pk, uint8_t *sk) { return U::keypair(pk, sk); }
int hawk512_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk) {
    return U::signature(sig, siglen, m, mlen, sk);
}
int hawk512_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk) {
    return U::verify(sig, siglen, m, mlen, pk);
}
int hawk512_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk) {
    return U::sign(sm, smlen, m, mlen, sk);
}
int hawk512_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk) {
    return U::open(m, mlen, sm, smlen, pk);
}
size_t hawk512_crypto_publickeybytes(void) { return U::PK; }
size_t hawk512_crypto_secretkeybytes(void) { return U::SK; }
size_t hawk512_crypto_bytes(void) { return U::SIG; }
const char *hawk512_crypto_algname(void) { return ALGNAME; }
}
