// MGF1 with SHA-256, RFC 8017 appendix B.2.1: T = Hash(seed || C) for the
// 4-byte big-endian counters C = 0, 1, ..., truncated to the mask length.
#include "components/rsa/mgf1.h"

#include "common/secure_zero.h"
#include "components/rsa/sha256.h"

namespace kv::rsa {

void mgf1_sha256_xor(uint8_t *buf, size_t len, const uint8_t seed[kHashBytes]) {
    uint8_t block[kHashBytes];
    WipeOnExit wipe_block(block, sizeof block);
    for (uint32_t counter = 0; len > 0; counter++) {
        const uint8_t c[4] = {static_cast<uint8_t>(counter >> 24), static_cast<uint8_t>(counter >> 16),
                              static_cast<uint8_t>(counter >> 8), static_cast<uint8_t>(counter)};
        Sha256 h;
        h.update(seed, kHashBytes);
        h.update(c, sizeof c);
        h.out(block);
        size_t n = len < kHashBytes ? len : kHashBytes;
        for (size_t i = 0; i < n; i++) buf[i] ^= block[i];
        buf += n;
        len -= n;
    }
}

}  // namespace kv::rsa
