// Regeneratefg of the HAWK document: y = SHAKE256x4(kgseed), coefficient i of
// (f || g) = popcount(bits i*b .. i*b + b - 1 of y) - b/2 with b = n/64.
#include "components/hawk/regen_fg.h"

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/hawk/native/x86_64/kernels.h"
#include "components/keccak/keccak4.h"

namespace kv::hawk {

namespace {

template <unsigned B>
void counts(const uint64_t *w, size_t words, int8_t *out) {
    constexpr unsigned per_word = 64 / B;
    for (size_t i = 0; i < words; i++) {
        // Bytewise popcounts (SWAR), then pairs of bytes for B = 16,
        // gathered into one byte per coefficient.
        uint64_t x = w[i];
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        if constexpr (B == 16) {
            x = (x + (x >> 8)) & 0x00FF00FF00FF00FFULL;
            x |= x >> 8;                                     // counts in bytes 0, 1, 4, 5
            x = (x & 0xFFFF) | ((x >> 16) & 0xFFFF0000ULL);  // in bytes 0 .. 3
        }
        // Each byte minus B / 2, without borrows between bytes.
        x = ((x | 0x8080808080808080ULL) - 0x0101010101010101ULL * (B / 2)) ^ 0x8080808080808080ULL;
        for (unsigned k = 0; k < per_word; k++) out[per_word * i + k] = static_cast<int8_t>(static_cast<uint8_t>(x >> (8 * k)));
    }
}

}  // namespace

void centred_counts_portable(const uint64_t *w, size_t words, unsigned b, int8_t *out) {
    if (b == 8) {
        counts<8>(w, words, out);
    } else {
        counts<16>(w, words, out);
    }
}

void centred_counts(const uint64_t *w, size_t words, unsigned b, int8_t *out) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return centred_counts_avx2(w, words, b, out);
#endif
    centred_counts_portable(w, words, b, out);
}

void regen_fg(const Params &P, const uint8_t *kgseed, int8_t *f, int8_t *g) {
    const size_t n = P.n;
    const unsigned b = static_cast<unsigned>(n / 64);  // 8 or 16 bits per coefficient
    const size_t total_words = 2 * n * b / 64;
    // SHAKE256x4: kgseed || j for stream j.
    keccak::Shake256x4 xof;
    xof.absorb_common(kgseed, P.kgseed_bytes);
    static constexpr uint8_t IDX[4] = {0, 1, 2, 3};
    const uint8_t *const stream_index[4] = {IDX, IDX + 1, IDX + 2, IDX + 3};
    xof.absorb_each(stream_index, 1);
    xof.finalize();
    // 64 words at a time: 512 / b coefficients, which never straddle f and
    // g (n is a multiple of 512 / b).
    uint64_t buf[64];
    for (size_t done = 0, idx = 0; done < total_words; done += 64, idx += 64 * 64 / b) {
        xof.squeeze_words(buf, 16);
        centred_counts(buf, 64, b, idx < n ? f + idx : g + (idx - n));
    }
    secure_zero(buf, sizeof buf);
}

}  // namespace kv::hawk
