// RSA key-pair generation: BearSSL's br_rsa_i31_keygen writes the CRT key
// (RFC 8017 section 3.2) straight into the secret-key buffer; this unit checks
// that what it wrote is the module's layout and puts the larger prime first.
#include "components/rsa/keygen.h"

#include <bearssl.h>

#include <cstring>

#include "common/ct.h"
#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/rsa/bearssl_scrub.h"

namespace kv::rsa {
namespace {

// BearSSL's record points at five F-byte fields back to back from sk, for a
// modulus of exactly `bits` bits, and at the L-byte modulus at the start of
// the public area.
[[nodiscard]] bool layout_matches(const br_rsa_private_key &k, const br_rsa_public_key &pub, const uint8_t *sk,
                    const uint8_t *pub_area, const Params &p) {
    const size_t F = p.field_bytes();
    return k.n_bitlen == p.bits && k.p == sk && k.plen == F && k.q == sk + F && k.qlen == F &&
           k.dp == sk + 2 * F && k.dplen == F && k.dq == sk + 3 * F && k.dqlen == F && k.iq == sk + 4 * F &&
           k.iqlen == F && pub.n == pub_area && pub.nlen == p.modulus_bytes();
}

// Mask all-ones when a < b, as big-endian integers of n bytes each.
uint32_t mask_less(const uint8_t *a, const uint8_t *b, size_t n) {
    uint32_t borrow = 0;
    for (size_t i = n; i-- > 0;) {
        uint32_t d = static_cast<uint32_t>(a[i]) - static_cast<uint32_t>(b[i]) - borrow;
        borrow = (d >> 31) & 1;
    }
    return ct::mask_nonzero32(borrow);
}

void swap_fields(uint8_t *a, uint8_t *b, size_t n) {
    for (size_t i = 0; i < n; i++) {
        uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

// br_rsa_i31_keygen, abandoned at the first failed draw instead of finishing
// the prime search on the stand-in stream: returns its result, or 0 when the
// generator failed. The jump crosses only C frames (BearSSL) and the trivial
// frames of the generate operation, and no object here is live across it.
[[nodiscard]] uint32_t run_keygen(Rng &rng, br_rsa_private_key *key, uint8_t *sk, br_rsa_public_key *pub,
                                  uint8_t *pub_area, unsigned bits, uint32_t e) {
    if (setjmp(rng.abandon) != 0) {
        rng.can_abandon = false;
        return 0;
    }
    rng.can_abandon = true;
    uint32_t r = br_rsa_i31_keygen(&rng.vtable, key, sk, pub, pub_area, bits, e);
    rng.can_abandon = false;
    KV_PUBLIC(&r, sizeof r);  // whether a key came out: the caller is told either way
    return r;
}

}  // namespace

int order_factors(uint8_t *sk, size_t f) {
    uint8_t *p = sk, *q = sk + f, *dp = sk + 2 * f, *dq = sk + 3 * f, *iq = sk + 4 * f;
    // Declared public: which of the two primes came out first tells nothing
    // about the key, whose factors are stored sorted either way.
    uint32_t swap = mask_less(p, q, f);
    KV_PUBLIC(&swap, sizeof swap);
    if (ct::barrier(swap) == 0) return 0;
    swap_fields(p, q, f);
    swap_fields(dp, dq, f);
    // New qInv = q^(p-2) mod p (Fermat; p is prime and now larger than q, so q
    // is already reduced). BearSSL's modular exponentiation runs in constant
    // time for the value of the exponent; only its length shows.
    if (f > kMaxModulusBytes / 2 || (p[f - 1] & 1) == 0) return -1;
    uint8_t pm2[kMaxModulusBytes / 2];
    WipeOnExit wipe_pm2(pm2, f);
    uint32_t borrow = 2;
    for (size_t i = f; i-- > 0;) {
        uint32_t d = static_cast<uint32_t>(p[i]) - borrow;
        pm2[i] = static_cast<uint8_t>(d);
        borrow = (d >> 31) & 1;
    }
    std::memcpy(iq, q, f);
    br_rsa_public_key mod_p{p, f, pm2, f};
    const uint32_t ok = br_rsa_i31_public(iq, f, &mod_p);
    scrub_after_bearssl();  // p and q in BearSSL's frames
    return ok == 1 ? 0 : -1;
}

int generate_keypair(const Params &p, uint8_t *pk, uint8_t *sk, Rng &rng) {
    const size_t L = p.modulus_bytes();
    br_rsa_private_key key;
    br_rsa_public_key pub;
    // BearSSL writes n (L bytes) and then e (4 bytes) into the public area.
    uint8_t pub_area[BR_RSA_KBUF_PUB_SIZE(kMaxBits)];
    WipeOnExit wipe_area(pub_area, sizeof pub_area);
    WipeOnExit wipe_key(&key, sizeof key);

    bool ok = p.bits <= kMaxBits && run_keygen(rng, &key, sk, &pub, pub_area, p.bits, p.e) == 1;
    scrub_after_bearssl();  // BearSSL leaves p and q in its frames (also when abandoned)
    ok = ok && !rng.failed && layout_matches(key, pub, sk, pub_area, p);
    ok = ok && order_factors(sk, p.field_bytes()) == 0;
    if (!ok) {
        secure_zero(pk, L);
        secure_zero(sk, p.secret_key_bytes());
        return -1;
    }
    std::memcpy(pk, pub_area, L);
    return 0;
}

}  // namespace kv::rsa
