// One RSA-PSS family (RSASSA-PSS of RFC 8017 with SHA-256, MGF1-SHA-256 and a
// 32-byte salt) for modulus size B and public exponent e: the random-generator
// class handed to BearSSL and the unit of the three operations for the
// stamping layer (common/sign_entry.h; the RSA families have no attached
// forms). Each adapter unit includes this header once and stamps RsaUnit with
// its own parameters; everything here is private to that unit.
#pragma once
#include <bearssl.h>

#include <cstddef>
#include <cstdint>

#include "common/sign_entry.h"
#include "components/rsa/keygen.h"
#include "components/rsa/params.h"
#include "components/rsa/rng.h"
#include "components/rsa/rsassa_pss.h"

namespace {

// The unit's random-generator class (BearSSL's br_prng_class). The context is
// a kv::rsa::Rng on the stack of each operation; init and update do nothing,
// generate draws from randombytes and records a failure in the context.
void rb_prng_init(const br_prng_class **, const void *, const void *, size_t) {}

void rb_prng_generate(const br_prng_class **ctx, void *out, size_t len) {
    kv::rsa::rng_generate(kv::rsa::Rng::from(ctx), out, len);
}

void rb_prng_update(const br_prng_class **, const void *, size_t) {}

const br_prng_class rb_prng_vtable = {sizeof(kv::rsa::Rng), rb_prng_init, rb_prng_generate, rb_prng_update};

template <kv::rsa::Params P>
struct RsaUnit {
    static_assert(P.bits % 16 == 0 && P.bits <= kv::rsa::kMaxBits);
    static_assert(P.secret_key_bytes() == BR_RSA_KBUF_PRIV_SIZE(P.bits), "BearSSL writes the secret key in place");
    static constexpr size_t PK = P.modulus_bytes(), SK = P.secret_key_bytes(), SIG = P.modulus_bytes();

    // pk: L bytes; sk: 5·F bytes. 0, or -1 with both wiped.
    [[nodiscard]] static int keypair(uint8_t *pk, uint8_t *sk) {
        kv::rsa::Rng rb_prng_ctx{&rb_prng_vtable};
        return kv::rsa::generate_keypair(P, pk, sk, rb_prng_ctx);
    }

    // sig: L bytes. 0, or -1 with sig wiped.
    [[nodiscard]] static int sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk) {
        kv::rsa::Rng rb_prng_ctx{&rb_prng_vtable};
        return kv::rsa::pss_sign(P, sig, m, mlen, sk, rb_prng_ctx);
    }

    // 0 when sig is a valid signature of m under pk (L bytes), -1 otherwise.
    [[nodiscard]] static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk) {
        return kv::rsa::pss_verify(P, sig, siglen, m, mlen, pk);
    }
};

}  // namespace
