// Regeneratefg of the HAWK document: y = SHAKE256x4(kgseed), coefficient i of
// (f || g) = popcount(bits i*b .. i*b + b - 1 of y) - b/2 with b = n/64.
#include "components/hawk/regen_fg.h"

#include "common/secure_zero.h"
#include "components/keccak/keccak4.h"

namespace kv::hawk {

void regen_fg(const Params &P, const uint8_t *kgseed, int8_t *f, int8_t *g) {
    const size_t n = P.n;
    const unsigned b = static_cast<unsigned>(n / 64);  // 8 or 16 bits per coefficient
    const unsigned per_word = 64 / b;                  // coefficients per 64-bit word
    const size_t total_words = 2 * n / per_word;
    // SHAKE256x4: kgseed || j for stream j.
    keccak::Shake256x4 xof;
    xof.absorb_common(kgseed, P.kgseed_bytes);
    static constexpr uint8_t IDX[4] = {0, 1, 2, 3};
    const uint8_t *const stream_index[4] = {IDX, IDX + 1, IDX + 2, IDX + 3};
    xof.absorb_each(stream_index, 1);
    xof.finalize();
    uint64_t buf[64];
    size_t idx = 0;
    for (size_t done = 0; done < total_words; done += 64) {
        xof.squeeze_words(buf, 16);
        for (size_t w = 0; w < 64; w++) {
            // Bytewise popcounts (SWAR), then pairs of bytes for b = 16.
            uint64_t x = buf[w];
            x = x - ((x >> 1) & 0x5555555555555555ULL);
            x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
            x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
            if (b == 16) x = (x + (x >> 8)) & 0x00FF00FF00FF00FFULL;
            for (unsigned k = 0; k < per_word; k++, idx++) {
                const int c = static_cast<int>((x >> (k * b)) & 0xFF) - static_cast<int>(b / 2);
                if (idx < n) {
                    f[idx] = static_cast<int8_t>(c);
                } else {
                    g[idx - n] = static_cast<int8_t>(c);
                }
            }
        }
    }
    secure_zero(buf, sizeof buf);
}

}  // namespace kv::hawk
