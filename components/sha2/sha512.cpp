// SHA-512 of FIPS 180-4: message schedule and compression (section 6.4.2),
// padding (section 5.1.2) and the streaming interface around them.
#include "components/sha2/sha512.h"

#include <cstring>

#include "common/secure_zero.h"

namespace kv::sha2 {
namespace {

#include "components/sha2/sha512_constants.inc"

inline uint64_t rotr(uint64_t x, unsigned n) { return (x >> n) | (x << (64 - n)); }

inline uint64_t load_be64(const uint8_t *p) {
    return (uint64_t{p[0]} << 56) | (uint64_t{p[1]} << 48) | (uint64_t{p[2]} << 40) |
           (uint64_t{p[3]} << 32) | (uint64_t{p[4]} << 24) | (uint64_t{p[5]} << 16) |
           (uint64_t{p[6]} << 8) | uint64_t{p[7]};
}

inline void store_be64(uint8_t *p, uint64_t v) {
    for (int i = 7; i >= 0; i--) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

// Compresses nblocks 128-byte blocks at `in` into h[8] (section 6.4.2). The
// schedule is kept as a rolling window of 16 words, which the caller wipes.
void compress(uint64_t h[8], const uint8_t *in, size_t nblocks, uint64_t w[16]) {
    while (nblocks--) {
        uint64_t a = h[0], b = h[1], c = h[2], d = h[3];
        uint64_t e = h[4], f = h[5], g = h[6], k = h[7];
        for (int t = 0; t < 80; t++) {
            uint64_t wt;
            if (t < 16) {
                wt = w[t] = load_be64(in + 8 * t);
            } else {
                const uint64_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
                const uint64_t s0 = rotr(w15, 1) ^ rotr(w15, 8) ^ (w15 >> 7);
                const uint64_t s1 = rotr(w2, 19) ^ rotr(w2, 61) ^ (w2 >> 6);
                wt = w[t & 15] = w[t & 15] + s0 + w[(t - 7) & 15] + s1;
            }
            const uint64_t t1 = k + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) +
                                ((e & f) ^ (~e & g)) + kRound[t] + wt;
            const uint64_t t2 = (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) +
                                ((a & b) ^ (a & c) ^ (b & c));
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d;
        h[4] += e; h[5] += f; h[6] += g; h[7] += k;
        in += SHA512_BLOCKBYTES;
    }
}

}  // namespace

void SHA512_Init(SHA512_CTX *ctx) {
    std::memcpy(ctx->h, kInitialHash, sizeof ctx->h);
    ctx->bytes = 0;
    ctx->buffered = 0;
}

void SHA512_Update(SHA512_CTX *ctx, const uint8_t *in, size_t inlen) {
    if (inlen == 0) return;
    uint64_t w[16];
    ctx->bytes += inlen;
    if (ctx->buffered != 0) {
        const size_t take = SHA512_BLOCKBYTES - ctx->buffered < inlen ? SHA512_BLOCKBYTES - ctx->buffered : inlen;
        std::memcpy(ctx->buf + ctx->buffered, in, take);
        ctx->buffered += take;
        in += take;
        inlen -= take;
        if (ctx->buffered < SHA512_BLOCKBYTES) {
            return;  // nothing compressed, w untouched
        }
        compress(ctx->h, ctx->buf, 1, w);
        ctx->buffered = 0;
    }
    const size_t nblocks = inlen / SHA512_BLOCKBYTES;
    if (nblocks != 0) {
        compress(ctx->h, in, nblocks, w);
        in += nblocks * SHA512_BLOCKBYTES;
        inlen -= nblocks * SHA512_BLOCKBYTES;
    }
    if (inlen != 0) {
        std::memcpy(ctx->buf, in, inlen);
        ctx->buffered = inlen;
    }
    secure_zero(w, sizeof w);
}

void SHA512_Final(uint8_t out[SHA512_BYTES], SHA512_CTX *ctx) {
    // Padding (section 5.1.2): a 1 bit, zeros, then the 128-bit message length
    // in bits; the upper 61 bits of the length are zero for bytes < 2^64.
    uint64_t w[16];
    size_t n = ctx->buffered;
    ctx->buf[n++] = 0x80;
    if (n > SHA512_BLOCKBYTES - 16) {
        std::memset(ctx->buf + n, 0, SHA512_BLOCKBYTES - n);
        compress(ctx->h, ctx->buf, 1, w);
        n = 0;
    }
    std::memset(ctx->buf + n, 0, SHA512_BLOCKBYTES - 16 - n);
    store_be64(ctx->buf + SHA512_BLOCKBYTES - 16, ctx->bytes >> 61);
    store_be64(ctx->buf + SHA512_BLOCKBYTES - 8, ctx->bytes << 3);
    compress(ctx->h, ctx->buf, 1, w);
    for (int i = 0; i < 8; i++) store_be64(out + 8 * i, ctx->h[i]);
    secure_zero(w, sizeof w);
    secure_zero(ctx, sizeof *ctx);
}

void crypto_hash_sha512(uint8_t out[SHA512_BYTES], const uint8_t *in, size_t inlen) {
    SHA512_CTX ctx;
    SHA512_Init(&ctx);
    SHA512_Update(&ctx, in, inlen);
    SHA512_Final(out, &ctx);
}

}  // namespace kv::sha2
