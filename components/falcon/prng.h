// The byte stream behind Falcon's Gaussian samplers: a SHAKE256 instance on
// the caller's seed (Falcon specification v1.2, section 3.7) keys a ChaCha20
// keystream (RFC 8439, section 2.3), which the samplers read byte by byte.
// ChaCha20 only stretches the SHAKE256 output quickly; SHAKE256 remains the
// sole source. For tests, the stream can instead be a fixed byte string.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::falcon {

inline constexpr size_t CHACHA_LANES = 8;  // blocks per refill of the buffer

struct ByteSource {
    uint32_t key[8];        // ChaCha20 key, nonce and next block counter
    uint32_t nonce[3];
    uint32_t counter;
    const uint8_t *script;  // non-null: bytes come from script[0..script_len)
    size_t script_len;
    size_t script_pos;
    size_t pos;             // next unread byte of buf
    size_t base;            // bytes handed out before buf (mod 2^64): base + pos counts all
    alignas(16) uint8_t buf[64 * CHACHA_LANES];
};

// The stream of ChaCha20 keyed by the first 32 bytes of SHAKE256(seed), with
// the next 12 as nonce and the block counter from 0.
void source_init_shake(ByteSource &s, const uint8_t *seed, size_t len);
// The bytes of script[0..len), then zeros. The script is not copied.
void source_init_script(ByteSource &s, const uint8_t *script, size_t len);
void source_refill(ByteSource &s);
// Number of bytes handed out so far.
inline size_t source_consumed(const ByteSource &s) { return s.base + s.pos; }
void source_wipe(ByteSource &s);

inline uint8_t source_byte(ByteSource &s) {
    if (s.pos == sizeof s.buf) source_refill(s);
    return s.buf[s.pos++];
}

// RFC 8439 block function on CHACHA_LANES consecutive counters:
// out = keystream blocks counter, counter + 1, ... (64 bytes each). Chooses
// the AVX2 twin where the processor has it (native/x86_64/kernels.h).
void chacha20_blocks(uint8_t out[64 * CHACHA_LANES], const uint32_t key[8], const uint32_t nonce[3],
                     uint32_t counter);

}  // namespace kv::falcon
