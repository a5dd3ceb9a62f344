// EMSA-PSS encoding and verification, RFC 8017 sections 9.1.1 and 9.1.2, with
// SHA-256 as Hash and MGF, sLen = 32 and trailer 0xBC. The message is given by
// its digest mHash (step 2 of both operations is done by the caller).
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/rsa/params.h"

namespace kv::rsa {

// Smallest encoded message that holds hLen + sLen + 2 bytes (9.1.1 step 3).
inline constexpr size_t kMinEncodedBytes = kHashBytes + kSaltBytes + 2;

// Writes EM = maskedDB || H || 0xBC into em[0..em_len) (9.1.1 steps 4 to 12).
// mhash: 32-byte message digest; salt: 32 bytes. em_bits = modBits - 1 and
// em_len = ceil(em_bits / 8), with kMinEncodedBytes <= em_len <= kMaxModulusBytes.
// Every intermediate (M', DB, the mask) is wiped; em is the only output.
void emsa_pss_encode(const uint8_t mhash[kHashBytes], const uint8_t salt[kSaltBytes], uint8_t *em,
                     size_t em_len, unsigned em_bits);

// Checks EM (em[0..em_len), em_bits as above) against the digest mhash
// (9.1.2 steps 3 to 14). Returns 0 for "consistent", -1 for "inconsistent",
// also when the lengths are out of range. All checks are gathered into one
// word and decided once; nothing is written.
[[nodiscard]] int emsa_pss_verify(const uint8_t mhash[kHashBytes], const uint8_t *em, size_t em_len, unsigned em_bits);

}  // namespace kv::rsa
