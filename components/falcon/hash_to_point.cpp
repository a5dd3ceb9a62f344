// HashToPoint (Falcon specification v1.2, Algorithm 3).
#include "components/falcon/hash_to_point.h"

#include "components/falcon/params.h"
#include "components/keccak/shake.h"

namespace kv::falcon {

// Squeezes SHAKE256 one rate-sized block at a time until n chunks have been accepted, dropping
// whatever remains of the last block.
void hash_to_point(uint16_t *c, unsigned logn, const uint8_t *nonce, const uint8_t *m, size_t mlen) {
    const size_t n = size_t{1} << logn;
    constexpr uint32_t KQ = (65536 / Q) * Q;  // 61445
    keccak::Shake256 ctx;
    ctx.absorb(nonce, NONCE_BYTES).absorb(m, mlen).finalize();
    uint8_t buf[keccak::SHAKE256_RATE];
    size_t i = 0;
    while (i < n) {
        ctx.squeeze(buf, sizeof buf);
        for (size_t k = 0; k < sizeof buf && i < n; k += 2) {
            uint32_t t = (static_cast<uint32_t>(buf[k]) << 8) | buf[k + 1];
            // Below 5q each residue occurs exactly five times, so the reduction adds no bias:
            // 61444 gives 12288, while 61445 is skipped without advancing i.
            if (t < KQ) c[i++] = static_cast<uint16_t>(t % Q);
        }
    }
}

}  // namespace kv::falcon
