// SHAKE256-keyed ChaCha20 byte stream for the samplers (RFC 8439 section 2.3;
// FIPS 202 SHAKE256).
#include "components/falcon/prng.h"

#include <cstring>

#include "common/config.h"
#include "common/cpu.h"
#include "common/scrub_stack.h"
#include "common/secure_zero.h"
#include "components/falcon/native/x86_64/kernels.h"
#include "components/keccak/keccak.h"

namespace kv::falcon {

namespace {

inline uint32_t load32le(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The portable twin computes its blocks four at a time.
constexpr size_t PORTABLE_LANES = 4;

#if KV_HAVE_VECTOR_TYPES
// Four 32-bit lanes: one SSE2 register on baseline x86-64.
typedef uint32_t Lanes __attribute__((vector_size(4 * PORTABLE_LANES)));
#else
struct Lanes {
    uint32_t v[PORTABLE_LANES];
    uint32_t &operator[](size_t i) { return v[i]; }
    uint32_t operator[](size_t i) const { return v[i]; }
};
#define KV_LANES_SCALAR 1
#endif

inline Lanes add(Lanes a, Lanes b) {
#if defined(KV_LANES_SCALAR)
    for (size_t l = 0; l < PORTABLE_LANES; l++) a[l] += b[l];
    return a;
#else
    return a + b;
#endif
}

// rotl(a ^ b, k)
inline Lanes xrot(Lanes a, Lanes b, int k) {
#if defined(KV_LANES_SCALAR)
    for (size_t l = 0; l < PORTABLE_LANES; l++) {
        uint32_t t = a[l] ^ b[l];
        a[l] = (t << k) | (t >> (32 - k));
    }
    return a;
#else
    Lanes t = a ^ b;
    return (t << k) | (t >> (32 - k));
#endif
}

inline void qr(Lanes &a, Lanes &b, Lanes &c, Lanes &d) {
    a = add(a, b);
    d = xrot(d, a, 16);
    c = add(c, d);
    b = xrot(b, c, 12);
    a = add(a, b);
    d = xrot(d, a, 8);
    c = add(c, d);
    b = xrot(b, c, 7);
}

// Four blocks from counter on. RFC 8439 section 2.3: the state is
// constants, key, counter, nonce; twenty rounds (column and diagonal quarter
// rounds); output state + input, little-endian.
void blocks4(uint8_t *out, const uint32_t key[8], const uint32_t nonce[3], uint32_t counter) {
    // The input block holds the key and nonce: wiped with the working state.
    uint32_t init[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574, key[0], key[1],   key[2],   key[3],
                         key[4],     key[5],     key[6],     key[7],     0,      nonce[0], nonce[1], nonce[2]};
    Lanes x[16], ctr;
    for (size_t l = 0; l < PORTABLE_LANES; l++) ctr[l] = counter + static_cast<uint32_t>(l);
    for (int w = 0; w < 16; w++)
        for (size_t l = 0; l < PORTABLE_LANES; l++) x[w][l] = init[w];
    x[12] = ctr;
    for (int round = 0; round < 10; round++) {
        qr(x[0], x[4], x[8], x[12]);
        qr(x[1], x[5], x[9], x[13]);
        qr(x[2], x[6], x[10], x[14]);
        qr(x[3], x[7], x[11], x[15]);
        qr(x[0], x[5], x[10], x[15]);
        qr(x[1], x[6], x[11], x[12]);
        qr(x[2], x[7], x[8], x[13]);
        qr(x[3], x[4], x[9], x[14]);
    }
    for (size_t l = 0; l < PORTABLE_LANES; l++) {
        for (int w = 0; w < 16; w++) {
            uint32_t v = x[w][l] + (w == 12 ? ctr[l] : init[w]);
            uint8_t *o = out + 64 * l + 4 * w;
            o[0] = static_cast<uint8_t>(v);
            o[1] = static_cast<uint8_t>(v >> 8);
            o[2] = static_cast<uint8_t>(v >> 16);
            o[3] = static_cast<uint8_t>(v >> 24);
        }
    }
    secure_zero(x, sizeof x);
    secure_zero(init, sizeof init);
}

}  // namespace

void chacha20_blocks_portable(uint8_t out[64 * CHACHA_LANES], const uint32_t key[8], const uint32_t nonce[3],
                              uint32_t counter) {
    for (size_t l = 0; l < CHACHA_LANES; l += PORTABLE_LANES)
        blocks4(out + 64 * l, key, nonce, counter + static_cast<uint32_t>(l));
}

void chacha20_blocks(uint8_t out[64 * CHACHA_LANES], const uint32_t key[8], const uint32_t nonce[3],
                     uint32_t counter) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) {
        chacha20_blocks_avx2(out, key, nonce, counter);
        // The AVX2 twin keeps its state in registers, and what the compiler
        // spills of it is not wiped there: its frame (under 600 bytes) is.
        scrub_stack<640>();
        return;
    }
#endif
    chacha20_blocks_portable(out, key, nonce, counter);
}

void source_init_shake(ByteSource &s, const uint8_t *seed, size_t len) {
    uint8_t k[44];
    keccak::shake256(k, sizeof k, seed, len);
    for (int w = 0; w < 8; w++) s.key[w] = load32le(k + 4 * w);
    for (int w = 0; w < 3; w++) s.nonce[w] = load32le(k + 32 + 4 * w);
    secure_zero(k, sizeof k);
    s.counter = 0;
    s.script = nullptr;
    s.script_len = s.script_pos = 0;
    s.pos = sizeof s.buf;
    s.base = 0 - sizeof s.buf;
}

void source_init_script(ByteSource &s, const uint8_t *script, size_t len) {
    std::memset(&s, 0, sizeof s);
    s.script = script;
    s.script_len = len;
    s.pos = sizeof s.buf;
    s.base = 0 - sizeof s.buf;
}

void source_refill(ByteSource &s) {
    if (s.script == nullptr) {
        chacha20_blocks(s.buf, s.key, s.nonce, s.counter);
        s.counter += CHACHA_LANES;
    } else {
        size_t k = s.script_pos < s.script_len ? s.script_len - s.script_pos : 0;
        if (k > sizeof s.buf) k = sizeof s.buf;
        std::memcpy(s.buf, s.script + s.script_pos, k);
        std::memset(s.buf + k, 0, sizeof s.buf - k);
        s.script_pos += sizeof s.buf;
    }
    s.pos = 0;
    s.base += sizeof s.buf;
}

void source_wipe(ByteSource &s) { secure_zero(&s, sizeof s); }

}  // namespace kv::falcon
