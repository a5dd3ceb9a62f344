// Constant-time check of RSA-PSS signing. In a KV_CTGRIND build, run under
// valgrind's memcheck: the five fields of the secret key (p, q, dP, dQ, qInv)
// and the salt are marked undefined around our PSS encoding and BearSSL's
// private operation, so any branch or memory index computed from them is
// reported, except where a value is declared public. Without valgrind the
// same cases run as functional tests. Keys: the OpenSSL-generated keys of
// tests/vectors/rsa (no key generation under valgrind: BearSSL's prime search
// branches on its candidates by design, a rejection loop).
// The harness self-test (*MustBeFlagged) is tests/cpp/common/ct_selftest.cpp,
// compiled into this executable by kv_add_ct_test.
#include <bearssl.h>
#include <gtest/gtest.h>

#include <vector>

#include "common/ctgrind.h"
#include "components/rsa/params.h"
#include "components/rsa/rng.h"
#include "components/rsa/rsassa_pss.h"
#include "tests/cpp/common/json.h"

#if defined(KV_CTGRIND)
#include <valgrind/memcheck.h>
#endif

namespace kv::test {
namespace {

// The random-generator class handed to signing: a fixed salt, marked secret
// as soon as it is drawn (it is published with the signature only at the end).
void salt_init(const br_prng_class **, const void *, const void *, size_t) {}
void salt_update(const br_prng_class **, const void *, size_t) {}
void salt_generate(const br_prng_class **, void *out, size_t len) {
    auto *b = static_cast<uint8_t *>(out);
    for (size_t i = 0; i < len; i++) b[i] = static_cast<uint8_t>(29 * i + 7);
    KV_SECRET(out, len);
}
const br_prng_class kSecretSalt = {sizeof(rsa::Rng), salt_init, salt_generate, salt_update};

// Declares public the top `nbits` bits of the big-endian integer at p, the
// other bits keeping their state (valgrind tracks definedness bit by bit).
void declassify_top_bits([[maybe_unused]] uint8_t *p, [[maybe_unused]] size_t nbits) {
#if defined(KV_CTGRIND)
    std::vector<uint8_t> vbits((nbits + 7) / 8);
    if (VALGRIND_GET_VBITS(p, vbits.data(), vbits.size()) != 1) return;  // not under valgrind
    for (size_t i = 0; i < nbits; i++) vbits[i / 8] &= static_cast<uint8_t>(~(0x80u >> (i % 8)));
    (void)VALGRIND_SET_VBITS(p, vbits.data(), vbits.size());
#endif
}

TEST(RsaConstantTime, SignOnSecretKey) {
    const Json v = Json::load("tests/vectors/rsa/rsa_pss_openssl_generated.json");
    ASSERT_EQ(v["groups"].size(), 4u);
    for (const Json &g : v["groups"].list()) {
        const rsa::Params P{static_cast<unsigned>(g["keySize"].i64()), static_cast<uint32_t>(g["e"].i64())};
        SCOPED_TRACE(g["family"].s());
        Bytes sk = g["secretKey_module_format"].bytes();
        const Bytes pk = g["publicKey_module_format"].bytes();
        ASSERT_EQ(sk.size(), P.secret_key_bytes());
        const size_t F = P.field_bytes(), half = P.bits / 2;

        KV_SECRET(sk.data(), sk.size());
        // Declared public, for p and for q, what BearSSL treats as their
        // lengths: their first byte, on which it branches to skip leading
        // zero bytes (never zero in our keys: exactly B/2 bits); and their top
        // 31-bit limb, from which it derives the bit length that bounds its
        // loops (for B/2 = 1024 the top bit alone, for 1536 the top 17 bits).
        const size_t top_limb_bits = half - 31 * ((half - 1) / 31);
        const size_t public_bits = top_limb_bits > 8 ? top_limb_bits : 8;
        declassify_top_bits(sk.data(), public_bits);
        declassify_top_bits(sk.data() + F, public_bits);

        rsa::Rng rng{&kSecretSalt};
        Bytes sig(P.modulus_bytes());
        const uint8_t msg[] = "constant time";
        int rc = rsa::pss_sign(P, sig.data(), msg, sizeof msg - 1, sk.data(), rng);
        KV_PUBLIC(sig.data(), sig.size());  // the signature is published
        KV_PUBLIC(sk.data(), sk.size());
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(rsa::pss_verify(P, sig.data(), sig.size(), msg, sizeof msg - 1, pk.data()), 0);
    }
}

}  // namespace
}  // namespace kv::test
