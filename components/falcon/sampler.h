// Gaussian sampling over the integers (Falcon specification v1.2, section
// 3.9.3): BaseSampler, ApproxExp, BerExp and SamplerZ (Algorithms 12 to 15),
// fed by a byte stream: the output of SHAKE256 on a seed, or for tests a
// fixed byte string read in the same order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/keccak/keccak.h"

namespace kv::falcon {

// The samplers' source of random bytes (UniformBits reads whole bytes in
// stream order; multi-byte values are big-endian).
struct ByteSource {
    keccak::Ctx ctx;
    const uint8_t *script;  // non-null: bytes come from script[0..script_len)
    size_t script_len;
    size_t script_pos;
    size_t pos;             // next unread byte of buf
    size_t base;            // bytes handed out before buf (mod 2^64), so base + pos counts all
    uint8_t buf[8 * keccak::SHAKE256_RATE];
};

// The stream of SHAKE256(seed[0..len)).
void source_init_shake(ByteSource &s, const uint8_t *seed, size_t len);
// The bytes of script[0..len), then zeros. The script is not copied.
void source_init_script(ByteSource &s, const uint8_t *script, size_t len);
void source_refill(ByteSource &s);
// Number of bytes handed out so far.
size_t source_consumed(const ByteSource &s);
void source_wipe(ByteSource &s);

inline uint8_t source_byte(ByteSource &s) {
    if (s.pos == sizeof s.buf) source_refill(s);
    return s.buf[s.pos++];
}

// BaseSampler: z0 in [0, 18] from 72 uniform bits, constant time.
int32_t base_sampler(ByteSource &src);
// ApproxExp: an integer approximation of 2^63 ccs exp(-x), x in [0, ln 2],
// ccs in [0, 1]. Constant time.
uint64_t approx_exp(double x, double ccs);
// BerExp: 1 with probability about ccs exp(-x), x >= 0. The loop over the
// random bytes stops at the first that differs (allowed to vary in time).
int ber_exp(ByteSource &src, double x, double ccs);
// SamplerZ: an integer distributed as D_{Z, mu, sigma'} with isigma = 1/sigma'
// and sigma' in [sigma_min, sigma_max]. Only the number of rejection rounds
// depends on the secret inputs.
int32_t sampler_z(ByteSource &src, double mu, double isigma, double sigma_min);

}  // namespace kv::falcon
