// HAWK-512 and HAWK-1024 parameter sets (HAWK document, parameter table):
// sizes, Golomb-Rice field widths, norm bounds, key-generation limits and the
// fixed-point shifts of verification.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

struct Params {
    unsigned logn;
    size_t n;
    // Byte lengths.
    size_t kgseed_bytes;
    size_t salt_bytes;
    size_t hpub_bytes;
    size_t pk_bytes;
    size_t sk_bytes;
    size_t sig_bytes;
    // Golomb-Rice fields: (low bits, limit bits L); values lie in [-2^L, 2^L - 1].
    unsigned low00, high00;  // q00 (first half)
    unsigned low01, high01;  // q01
    unsigned low_s1, high_s1;  // s1
    unsigned high11;         // key generation: |q11[i]| < 2^high11 for i >= 1
    unsigned high_s0;        // verification: s0 in [-2^high_s0, 2^high_s0 - 1]
    // Norm bound on ||2x||^2 (signing) and on the Q-norm (verification).
    uint32_t max_norm;
    // Key generation: reject when ||f||^2 + ||g||^2 < l2low.
    uint32_t l2low;
    // Key generation: reject when (1/q00)[0] > beta0 (fixed point, 32 fractional bits).
    uint64_t beta0_fx32;
    // Verification fixed-point shifts (sh_s0 = sh_t1 + sh_q01 - sh_q00 - (logn - 1)).
    unsigned sh_q00, sh_q01, sh_t1, sh_s0;

    // Derived lengths.
    constexpr size_t hash_bytes() const { return n / 4; }          // h0 || h1, n bits each
    constexpr size_t bits_bytes() const { return n / 8; }          // one bit per coefficient
    constexpr unsigned eb() const { return 16 - high00; }          // extra low bits of q00[0]
    constexpr size_t sig_enc_bytes() const { return sig_bytes - salt_bytes; }
};

inline constexpr size_t MSG_HASH_BYTES = 64;   // M = SHAKE256(msg || hpub)[:64]
inline constexpr size_t SAMPLER_DRAW_BYTES = 40;  // fresh randomness of the sampler seed
inline constexpr int32_t FG_COEF_LIMIT = 127;  // |F_i|, |G_i| <= 127

inline constexpr Params HAWK512 = {
    9, 512, 24, 24, 32, 1024, 184, 555,
    5, 9, 9, 12, 5, 9, 15, 13,
    8317, 2080, 4294967,
    20, 17, 19, 8,
};

inline constexpr Params HAWK1024 = {
    10, 1024, 40, 40, 64, 2440, 360, 1221,
    6, 10, 10, 14, 6, 10, 17, 14,
    20218, 7981, 1431655,
    19, 15, 18, 5,
};

static_assert(HAWK512.sk_bytes == HAWK512.kgseed_bytes + 2 * HAWK512.bits_bytes() + HAWK512.hpub_bytes);
static_assert(HAWK1024.sk_bytes == HAWK1024.kgseed_bytes + 2 * HAWK1024.bits_bytes() + HAWK1024.hpub_bytes);
static_assert(HAWK512.sh_s0 == HAWK512.sh_t1 + HAWK512.sh_q01 - HAWK512.sh_q00 - (HAWK512.logn - 1));
static_assert(HAWK1024.sh_s0 == HAWK1024.sh_t1 + HAWK1024.sh_q01 - HAWK1024.sh_q00 - (HAWK1024.logn - 1));

// The parameter set of a degree exponent, or nullptr when it is not 9 or 10.
constexpr const Params *params_for(unsigned logn) {
    return logn == 9 ? &HAWK512 : logn == 10 ? &HAWK1024 : nullptr;
}

}  // namespace kv::hawk
