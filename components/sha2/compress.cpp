// The SHA-512 compression function of FIPS 180-4 (message schedule and
// rounds, section 6.4.2) in portable C++, and the dispatcher that runs the
// x86-64 kernel in its place when the processor allows.
#include "components/sha2/compress.h"

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/sha2/native/x86_64/kernels.h"

namespace kv::sha2 {
namespace {

// n must stay within 1..63, since n = 0 would shift by the full 64 bits, which is undefined.
inline uint64_t rotr(uint64_t x, unsigned n) { return (x >> n) | (x << (64 - n)); }

inline uint64_t load_be64(const uint8_t *p) {
    // Each byte is widened before its shift, as a promoted int could not be shifted by 32 or more.
    return (uint64_t{p[0]} << 56) | (uint64_t{p[1]} << 48) | (uint64_t{p[2]} << 40) |
           (uint64_t{p[3]} << 32) | (uint64_t{p[4]} << 24) | (uint64_t{p[5]} << 16) |
           (uint64_t{p[6]} << 8) | uint64_t{p[7]};
}

}  // namespace

// The schedule is kept as a rolling window of 16 words.
void compress_portable(uint64_t h[8], const uint8_t *in, size_t nblocks) {
    uint64_t w[16];
    // With nblocks = 0 the state is left unchanged.
    while (nblocks--) {
        uint64_t a = h[0], b = h[1], c = h[2], d = h[3];
        uint64_t e = h[4], f = h[5], g = h[6], k = h[7];
        for (int t = 0; t < 80; t++) {
            uint64_t wt;
            if (t < 16) {
                wt = w[t] = load_be64(in + 8 * t);
            } else {
                // Indices wrap modulo 16: at t = 16 these read w[1] and w[14], and slot 0 still
                // holds W[0], the W[t-16] term, until the sum overwrites it.
                const uint64_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
                const uint64_t s0 = rotr(w15, 1) ^ rotr(w15, 8) ^ (w15 >> 7);
                const uint64_t s1 = rotr(w2, 19) ^ rotr(w2, 61) ^ (w2 >> 6);
                wt = w[t & 15] = w[t & 15] + s0 + w[(t - 7) & 15] + s1;
            }
            const uint64_t t1 = k + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) +
                                ((e & f) ^ (~e & g)) + kRound[t] + wt;
            const uint64_t t2 = (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) +
                                ((a & b) ^ (a & c) ^ (b & c));
            // The shift runs from k down to a so that each value is read before it is replaced; e
            // needs the old d.
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The sum is the next block's starting state, so blocks cannot be reordered or run
        // independently.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d;
        h[4] += e; h[5] += f; h[6] += g; h[7] += k;
        in += 128;
    }
    // The last 16 schedule words determine the whole final block, so they are wiped.
    secure_zero(w, sizeof w);
}

void compress(uint64_t h[8], const uint8_t *in, size_t nblocks) {
#if KV_HAVE_AVX2_KERNELS
    // Returning here keeps the portable code from absorbing the same blocks a second time.
    if (cpu::use_avx2()) {
        compress_avx2(h, in, nblocks);
        return;
    }
#endif
    compress_portable(h, in, nblocks);
}

}  // namespace kv::sha2
