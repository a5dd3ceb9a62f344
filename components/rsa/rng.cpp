// The random-generator object of the RSA families over randombytes.
#include "components/rsa/rng.h"

#include "common/randombytes.h"

namespace kv::rsa {

void rng_generate(Rng &rng, void *out, size_t len) {
    auto *buf = static_cast<uint8_t *>(out);
    if (randombytes(buf, len) == 0) return;
    rng.failed = true;
    if (rng.can_abandon) std::longjmp(rng.abandon, 1);
    // splitmix64 stream: varied enough for the prime search to terminate.
    uint64_t z = 0;
    for (size_t i = 0; i < len; i++) {
        if (i % 8 == 0) {
            rng.standin += 0x9e3779b97f4a7c15u;
            z = rng.standin;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
            z ^= z >> 31;
        }
        buf[i] = static_cast<uint8_t>(z >> (8 * (i % 8)));
    }
}

}  // namespace kv::rsa
