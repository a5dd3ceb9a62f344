// EMSA-PSS-ENCODE and EMSA-PSS-VERIFY of RFC 8017, sections 9.1.1 and 9.1.2,
// for SHA-256, MGF1-SHA-256 and a 32-byte salt.
#include "components/rsa/emsa_pss.h"

#include <cstring>

#include "common/ct.h"
#include "common/secure_zero.h"
#include "components/rsa/mgf1.h"
#include "components/rsa/sha256.h"

namespace kv::rsa {
namespace {

// H = Hash(M') with M' = (0x)00 00 00 00 00 00 00 00 || mHash || salt
// (9.1.1 steps 5 and 6, 9.1.2 steps 12 and 13).
void hash_mprime(const uint8_t mhash[kHashBytes], const uint8_t salt[kSaltBytes], uint8_t h[kHashBytes]) {
    static constexpr uint8_t kPadding1[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    Sha256 sha;
    sha.update(kPadding1, sizeof kPadding1);
    sha.update(mhash, kHashBytes);
    sha.update(salt, kSaltBytes);
    sha.out(h);
}

// The bits of EM's first byte above emBits: 8*emLen - emBits of them (0..7).
uint8_t top_bits_mask(size_t em_len, unsigned em_bits) {
    unsigned excess = static_cast<unsigned>(8 * em_len - em_bits);
    return static_cast<uint8_t>((0xff00u >> excess) & 0xffu);
}

[[nodiscard]] bool lengths_ok(size_t em_len, unsigned em_bits) {
    return em_len >= kMinEncodedBytes && em_len <= kMaxModulusBytes && em_bits <= 8 * em_len &&
           em_bits > 8 * (em_len - 1);
}

}  // namespace

void emsa_pss_encode(const uint8_t mhash[kHashBytes], const uint8_t salt[kSaltBytes], uint8_t *em,
                     size_t em_len, unsigned em_bits) {
    const size_t db_len = em_len - kHashBytes - 1;
    const size_t ps_len = em_len - kSaltBytes - kHashBytes - 2;
    uint8_t *h = em + db_len;
    hash_mprime(mhash, salt, h);                  // steps 5-6: H lands in its place in EM
    std::memset(em, 0, ps_len);                   // steps 7-8: DB = PS || 0x01 || salt
    em[ps_len] = 0x01;
    std::memcpy(em + ps_len + 1, salt, kSaltBytes);
    mgf1_sha256_xor(em, db_len, h);               // steps 9-10: maskedDB = DB xor MGF(H)
    em[0] &= static_cast<uint8_t>(~top_bits_mask(em_len, em_bits));  // step 11
    em[em_len - 1] = 0xbc;                        // step 12
}

int emsa_pss_verify(const uint8_t mhash[kHashBytes], const uint8_t *em, size_t em_len, unsigned em_bits) {
    if (!lengths_ok(em_len, em_bits)) return -1;  // step 3 (public lengths)
    const size_t db_len = em_len - kHashBytes - 1;
    const size_t ps_len = em_len - kSaltBytes - kHashBytes - 2;
    const uint8_t top = top_bits_mask(em_len, em_bits);
    const uint8_t *h = em + db_len;

    uint32_t bad = static_cast<uint32_t>(em[em_len - 1] ^ 0xbc);  // step 4
    bad |= static_cast<uint32_t>(em[0] & top);                     // step 6

    uint8_t db[kMaxModulusBytes];
    WipeOnExit wipe_db(db, db_len);
    std::memcpy(db, em, db_len);                                   // step 5
    mgf1_sha256_xor(db, db_len, h);                                // steps 7-8
    db[0] &= static_cast<uint8_t>(~top);                           // step 9
    for (size_t i = 0; i < ps_len; i++) bad |= db[i];              // step 10: zero run
    bad |= static_cast<uint32_t>(db[ps_len] ^ 0x01);               //          and 0x01
    uint8_t h2[kHashBytes];
    WipeOnExit wipe_h2(h2, sizeof h2);
    hash_mprime(mhash, db + ps_len + 1, h2);                       // steps 11-13
    bad |= static_cast<uint32_t>(ct::memcmp_ct(h, h2, kHashBytes));  // step 14
    return static_cast<int>(ct::mask_nonzero32(bad));              // 0 or -1
}

}  // namespace kv::rsa
