// Keccak-f[1600] and the sponge construction of FIPS 202 (sections 3 and 4),
// with SHA3-256, SHA3-512, SHAKE128 and SHAKE256 (section 6).
#include "components/keccak/keccak.h"

#include <bit>
#include <cstring>

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/keccak/f1600_body.h"
#include "components/keccak/native/x86_64/kernels.h"

namespace kv::keccak {
namespace {

// XORs len bytes of in into the state starting at byte offset off.
inline void xor_bytes(uint64_t st[25], unsigned off, const uint8_t *in, size_t len) {
    // Single bytes bring off to a lane boundary, so that the next loop can XOR whole lanes. With
    // off = 5 and len = 20, three bytes finish lane 0, two lanes follow, and one byte is left for
    // the last loop.
    while (len > 0 && (off & 7) != 0) {
        st[off >> 3] ^= static_cast<uint64_t>(*in++) << (8 * (off & 7));
        off++;
        len--;
    }
    while (len >= 8) {
        st[off >> 3] ^= load_lane(in);
        in += 8;
        off += 8;
        len -= 8;
    }
    while (len > 0) {
        st[off >> 3] ^= static_cast<uint64_t>(*in++) << (8 * (off & 7));
        off++;
        len--;
    }
}

// Copies state bytes out from byte offset off; the caller keeps off + len within the 200 bytes of
// the state. On a little-endian machine the lanes already lie in output order, otherwise each byte
// is shifted out of its lane.
inline void extract_bytes(const uint64_t st[25], unsigned off, uint8_t *out, size_t len) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, reinterpret_cast<const uint8_t *>(st) + off, len);
    } else {
        for (size_t i = 0; i < len; i++, off++) out[i] = static_cast<uint8_t>(st[off >> 3] >> (8 * (off & 7)));
    }
}

}  // namespace

// The portable build computes through the lane-complementing form (no
// and-not instruction on baseline x86-64); on AArch64, which has one (bic),
// the plain form.
#if defined(__aarch64__) || defined(_M_ARM64)
constexpr bool kPortableComplemented = false;
#else
// The state is in the plain form on entry to and exit from each call whichever value is chosen, so
// this setting stays invisible to callers.
constexpr bool kPortableComplemented = true;
#endif

void f1600_portable(uint64_t st[25]) { f1600_body<kPortableComplemented>(st); }

void f1600(uint64_t st[25]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return f1600_bmi2(st);
#endif
    f1600_portable(st);
}

size_t absorb_blocks_portable(uint64_t st[25], const uint8_t *in, size_t len, uint32_t rate) {
    return absorb_blocks_body<kPortableComplemented>(st, in, len, rate);
}

size_t absorb_blocks(uint64_t st[25], const uint8_t *in, size_t len, uint32_t rate) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return absorb_blocks_bmi2(st, in, len, rate);
#endif
    return absorb_blocks_portable(st, in, len, rate);
}

// rate is in bytes, and pos counts the bytes already used in the current block.
void init(Ctx &c, uint32_t rate) {
    std::memset(c.st, 0, sizeof c.st);
    c.pos = 0;
    c.rate = rate;
}

// pos carries over between calls, so a message may arrive in pieces of any size with the same
// result.
void absorb(Ctx &c, const uint8_t *in, size_t len) {
    while (len > 0) {
        // The block path XORs from lane 0, so it needs pos == 0. At rate 136, 300 bytes give two
        // blocks here (272 bytes) and the remaining 28 go through xor_bytes.
        if (c.pos == 0 && len >= c.rate) {
            // Whole blocks straight from the input (none for an unusual rate).
            const size_t done = absorb_blocks(c.st, in, len, c.rate);
            in += done;
            len -= done;
            if (len == 0) break;
        }
        size_t take = c.rate - c.pos;
        if (take > len) take = len;
        xor_bytes(c.st, c.pos, in, take);
        c.pos += static_cast<uint32_t>(take);
        in += take;
        len -= take;
        // A full block is permuted at once, which leaves pos below rate on return; finalize relies
        // on that for a free byte to put its padding in.
        if (c.pos == c.rate) {
            f1600(c.st);
            c.pos = 0;
        }
    }
}

// Call once, after the last absorb; a new message starts again with init. The ds byte goes at pos
// and the closing 0x80 in the last byte of the block. When pos is rate - 1 both land in the same
// byte, 0x1F giving 0x9F, which works because both are XORed.
void finalize(Ctx &c, uint8_t ds) {
    c.st[c.pos >> 3] ^= static_cast<uint64_t>(ds) << (8 * (c.pos & 7));
    c.st[(c.rate - 1) >> 3] ^= 0x80ULL << (8 * ((c.rate - 1) & 7));
    // Squeezing starts with a permutation: pos == rate means "block used up".
    c.pos = c.rate;
}

// Output continues across calls: 10 bytes and then 20 equal the first 30 of one call. The
// permutation runs only when more bytes are wanted, so reading exactly one block after finalize
// costs one.
void squeeze(Ctx &c, uint8_t *out, size_t len) {
    while (len > 0) {
        if (c.pos == c.rate) {
            f1600(c.st);
            c.pos = 0;
        }
        size_t take = c.rate - c.pos;
        if (take > len) take = len;
        extract_bytes(c.st, c.pos, out, take);
        c.pos += static_cast<uint32_t>(take);
        out += take;
        len -= take;
    }
}

void wipe(Ctx &c) { secure_zero(&c, sizeof c); }

namespace {
// All input is absorbed before any output is written, so out may overlap in. The context is wiped
// because its state depends on the input.
void oneshot(uint32_t rate, uint8_t ds, uint8_t *out, size_t outlen, const uint8_t *in, size_t inlen) {
    Ctx c;
    init(c, rate);
    absorb(c, in, inlen);
    finalize(c, ds);
    squeeze(c, out, outlen);
    wipe(c);
}
}  // namespace

void shake128(uint8_t *out, size_t outlen, const uint8_t *in, size_t inlen) {
    // ds holds the domain bits and the first padding bit, lowest bit first: 1111 and 1 for SHAKE
    // here, 01 and 1 for SHA-3 below.
    oneshot(SHAKE128_RATE, 0x1F, out, outlen, in, inlen);
}
void shake256(uint8_t *out, size_t outlen, const uint8_t *in, size_t inlen) {
    oneshot(SHAKE256_RATE, 0x1F, out, outlen, in, inlen);
}
void sha3_256(uint8_t out[32], const uint8_t *in, size_t inlen) { oneshot(SHA3_256_RATE, 0x06, out, 32, in, inlen); }
void sha3_512(uint8_t out[64], const uint8_t *in, size_t inlen) { oneshot(SHA3_512_RATE, 0x06, out, 64, in, inlen); }

}  // namespace kv::keccak
