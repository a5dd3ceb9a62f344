// RSASSA-PSS-SIGN and RSASSA-PSS-VERIFY, RFC 8017 sections 8.1.1 and 8.1.2:
// EMSA-PSS (emsa_pss.h) around BearSSL's br_rsa_i31_private (RSASP1 through
// the CRT, section 5.2.1) and br_rsa_i31_public (RSAVP1, section 5.2.2).
#include "components/rsa/rsassa_pss.h"

#include <bearssl.h>

#include <cstring>

#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/rsa/bearssl_scrub.h"
#include "components/rsa/emsa_pss.h"
#include "components/rsa/private_check.h"
#include "components/rsa/sha256.h"

namespace kv::rsa {
namespace {

void sha256_of(const uint8_t *m, size_t mlen, uint8_t digest[kHashBytes]) {
    Sha256 h;
    h.update(m, mlen);
    h.out(digest);
}

// Bit length of a big-endian integer whose first byte is not zero.
unsigned bit_length(const uint8_t *x, size_t len) {
    unsigned top = 0;
    for (unsigned v = x[0]; v != 0; v >>= 1) top++;
    return static_cast<unsigned>(8 * (len - 1)) + top;
}

}  // namespace

int pss_sign(const Params &p, uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk, Rng &rng) {
    const size_t L = p.modulus_bytes(), F = p.field_bytes();
    uint8_t mhash[kHashBytes], salt[kSaltBytes];
    WipeOnExit wipe_mhash(mhash, sizeof mhash), wipe_salt(salt, sizeof salt);

    sha256_of(m, mlen, mhash);                          // 9.1.1 step 2
    rng.vtable->generate(&rng.vtable, salt, sizeof salt);  // step 4: one 32-byte draw
    if (rng.failed) {
        secure_zero(sig, L);
        return -1;
    }
    // A modulus of exactly B bits: emBits = B - 1, emLen = L (8.1.1 step 1).
    emsa_pss_encode(mhash, salt, sig, L, p.bits - 1);
    uint8_t em[kMaxModulusBytes];  // kept for the check of the private result
    WipeOnExit wipe_em(em, sizeof em);
    std::memcpy(em, sig, L);

    // 8.1.1 step 2: s = RSASP1(K, m) in place; BearSSL reads p, q, dP, dQ, qInv
    // where they lie in the secret key. It answers 0 for an even (or zero)
    // factor and for EM not below p·q.
    br_rsa_private_key key;
    key.n_bitlen = p.bits;
    key.p = const_cast<uint8_t *>(sk);
    key.plen = F;
    key.q = const_cast<uint8_t *>(sk + F);
    key.qlen = F;
    key.dp = const_cast<uint8_t *>(sk + 2 * F);
    key.dplen = F;
    key.dq = const_cast<uint8_t *>(sk + 3 * F);
    key.dqlen = F;
    key.iq = const_cast<uint8_t *>(sk + 4 * F);
    key.iqlen = F;
    uint32_t ok = br_rsa_i31_private(sig, &key);
    scrub_after_bearssl();  // BearSSL leaves q, qInv and the CRT halves in its frames
    // Declared public: BearSSL's answer, 0 only for an even factor or EM not
    // below p·q; a key that fails signs nothing.
    KV_PUBLIC(&ok, sizeof ok);
    secure_zero(&key, sizeof key);
    // Nothing leaves unless s^e = EM (mod p·q): see private_check.h.
    if (ok != 1 || check_private_result(p, sig, em, sk) != 0) {
        secure_zero(sig, L);
        return -1;
    }
    return 0;
}

int pss_verify(const Params &p, const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
               const uint8_t *pk) {
    const size_t L = p.modulus_bytes();
    if (siglen != L || L > kMaxModulusBytes) return -1;  // 8.1.2 step 1
    // A modulus whose first byte is zero is shorter than the signature.
    if (pk[0] == 0) return -1;
    // An even modulus is no RSA modulus (BearSSL also refuses it).
    if ((pk[L - 1] & 1) == 0) return -1;

    // 8.1.2 step 2: m = RSAVP1((n, e), s); BearSSL answers 0 when s >= n.
    uint8_t x[kMaxModulusBytes];
    std::memcpy(x, sig, L);
    ExponentBytes e = exponent_bytes(p.e);
    br_rsa_public_key key{const_cast<uint8_t *>(pk), L, e.bytes, e.len};
    if (br_rsa_i31_public(x, L, &key) != 1) return -1;

    // EM = I2OSP(m, emLen) with emBits = modBits - 1: when modBits - 1 is a
    // multiple of 8, EM is one byte shorter than n and m's first byte must be 0.
    const unsigned em_bits = bit_length(pk, L) - 1;
    const size_t em_len = (em_bits + 7) / 8;
    if (em_len < L && x[0] != 0) return -1;

    uint8_t mhash[kHashBytes];
    sha256_of(m, mlen, mhash);  // 9.1.2 step 2
    return emsa_pss_verify(mhash, x + (L - em_len), em_len, em_bits);
}

}  // namespace kv::rsa
