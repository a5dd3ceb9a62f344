// SHA-512 (FIPS 180-4, section 6.4): one-shot and streaming interfaces.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::sha2 {

inline constexpr size_t SHA512_BYTES = 64;       // digest length
inline constexpr size_t SHA512_BLOCKBYTES = 128;  // message block length

// Streaming state. `h` is the chaining value, `buf` holds `buffered` (< 128)
// bytes not yet compressed, `bytes` counts all bytes fed so far (messages
// below 2^64 bytes; FIPS 180-4 allows 2^128 bits, which no caller reaches).
struct SHA512_CTX {
    uint64_t h[8];
    uint64_t bytes;
    size_t buffered;
    uint8_t buf[SHA512_BLOCKBYTES];
};

// Starts a new hash in *ctx.
void SHA512_Init(SHA512_CTX *ctx);
// Feeds in[0..inlen) to *ctx; any split of a message gives the same digest.
void SHA512_Update(SHA512_CTX *ctx, const uint8_t *in, size_t inlen);
// Pads, writes the 64-byte digest to out and wipes *ctx.
void SHA512_Final(uint8_t out[SHA512_BYTES], SHA512_CTX *ctx);
// out <- SHA-512(in[0..inlen)). Cannot fail, so it returns nothing.
void crypto_hash_sha512(uint8_t out[SHA512_BYTES], const uint8_t *in, size_t inlen);

}  // namespace kv::sha2
