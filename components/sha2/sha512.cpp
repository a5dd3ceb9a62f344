// SHA-512 of FIPS 180-4: padding (section 5.1.2) and the streaming interface
// around the compression function (compress.h).
#include "components/sha2/sha512.h"

#include <cstring>

#include "common/secure_zero.h"
#include "components/sha2/compress.h"

namespace kv::sha2 {
namespace {

// Fills from p[7] down to p[0], taking the low byte each time, so the result is big-endian on any
// host.
inline void store_be64(uint8_t *p, uint64_t v) {
    for (int i = 7; i >= 0; i--) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

}  // namespace

void SHA512_Init(SHA512_CTX *ctx) {
    std::memcpy(ctx->h, kInitialHash, sizeof ctx->h);
    ctx->bytes = 0;
    ctx->buffered = 0;
}

void SHA512_Update(SHA512_CTX *ctx, const uint8_t *in, size_t inlen) {
    // An empty update returns before `in` is used, so it may be null here.
    if (inlen == 0) return;
    ctx->bytes += inlen;
    if (ctx->buffered != 0) {
        // The smaller of the free room and the input: with 100 bytes buffered and inlen 50, take
        // is 28 and 22 bytes go on below.
        const size_t take = SHA512_BLOCKBYTES - ctx->buffered < inlen ? SHA512_BLOCKBYTES - ctx->buffered : inlen;
        std::memcpy(ctx->buf + ctx->buffered, in, take);
        ctx->buffered += take;
        in += take;
        inlen -= take;
        // Still a partial block: going on would let the tail copy below overwrite buf from its
        // start.
        if (ctx->buffered < SHA512_BLOCKBYTES) {
            return;
        }
        compress(ctx->h, ctx->buf, 1);
        ctx->buffered = 0;
    }
    const size_t nblocks = inlen / SHA512_BLOCKBYTES;
    if (nblocks != 0) {
        compress(ctx->h, in, nblocks);
        in += nblocks * SHA512_BLOCKBYTES;
        inlen -= nblocks * SHA512_BLOCKBYTES;
    }
    // The buffer is empty here, and the tail is under 128 bytes, which leaves SHA512_Final room
    // for its 0x80 byte.
    if (inlen != 0) {
        std::memcpy(ctx->buf, in, inlen);
        ctx->buffered = inlen;
    }
}

void SHA512_Final(uint8_t out[SHA512_BYTES], SHA512_CTX *ctx) {
    // Padding (section 5.1.2): a 1 bit, zeros, then the 128-bit message length
    // in bits; the upper 61 bits of the length are zero for bytes < 2^64.
    size_t n = ctx->buffered;
    ctx->buf[n++] = 0x80;
    // The length needs the last 16 bytes: 111 buffered bytes give n = 112 and fit, 112 give 113
    // and take an extra block.
    if (n > SHA512_BLOCKBYTES - 16) {
        std::memset(ctx->buf + n, 0, SHA512_BLOCKBYTES - n);
        compress(ctx->h, ctx->buf, 1);
        n = 0;
    }
    std::memset(ctx->buf + n, 0, SHA512_BLOCKBYTES - 16 - n);
    // Bytes times 8 as a 128-bit number: the three bits that the shift by 3 drops go into the
    // upper word.
    store_be64(ctx->buf + SHA512_BLOCKBYTES - 16, ctx->bytes >> 61);
    store_be64(ctx->buf + SHA512_BLOCKBYTES - 8, ctx->bytes << 3);
    compress(ctx->h, ctx->buf, 1);
    for (int i = 0; i < 8; i++) store_be64(out + 8 * i, ctx->h[i]);
    secure_zero(ctx, sizeof *ctx);
}

void crypto_hash_sha512(uint8_t out[SHA512_BYTES], const uint8_t *in, size_t inlen) {
    SHA512_CTX ctx;
    SHA512_Init(&ctx);
    SHA512_Update(&ctx, in, inlen);
    SHA512_Final(out, &ctx);
}

}  // namespace kv::sha2
