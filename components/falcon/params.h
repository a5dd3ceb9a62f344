// Falcon parameter sets (Falcon specification v1.2, Table 3.3 and section 3.11)
// and the byte layouts of keys and signatures. One body of code serves both
// sets; it is selected by logn (9: Falcon-512, 10: Falcon-1024).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::falcon {

inline constexpr uint32_t Q = 12289;
inline constexpr unsigned LOGN_MAX = 10;
inline constexpr size_t N_MAX = size_t{1} << LOGN_MAX;
inline constexpr size_t NONCE_BYTES = 40;
inline constexpr size_t SEED_BYTES = 48;  // key generation seed and sampler seed
inline constexpr double SIGMA_MAX = 1.8205;
inline constexpr int32_t S2_MAX = 2047;   // largest |s2_i| a signature may carry
inline constexpr int32_t FG_MAX_BIG = 127;  // F and G: 8-bit fields, -128 excluded

struct Params {
    unsigned logn;
    size_t n;
    size_t pk_bytes;        // header + 14 bits per coefficient of h
    size_t sk_bytes;        // header + f, g (fg_bits each) + F (8 bits each)
    size_t sig_bytes;       // sbytelen: header + nonce + padded compressed s2
    unsigned fg_bits;       // bits per coefficient of f and g in the secret key
    double sigma;           // signing standard deviation
    double sigma_min;
    uint32_t beta2;         // floor(beta^2), bound on ||(s1, s2)||^2
    uint8_t pk_header() const { return static_cast<uint8_t>(0x00 + logn); }
    uint8_t sk_header() const { return static_cast<uint8_t>(0x50 + logn); }
    uint8_t sig_header() const { return static_cast<uint8_t>(0x30 + logn); }
    size_t comp_bytes() const { return sig_bytes - 1 - NONCE_BYTES; }  // field of compressed s2
    int32_t fg_max() const { return (1 << (fg_bits - 1)) - 1; }
};

inline constexpr Params FALCON512{9, 512, 897, 1281, 666, 6, 165.736617183, 1.277833697, 34034726};
inline constexpr Params FALCON1024{10, 1024, 1793, 2305, 1280, 5, 168.388571447, 1.298280334, 70265242};

// The parameter set of degree 2^logn; logn must be 9 or 10.
inline const Params &params_for(unsigned logn) { return logn == 9 ? FALCON512 : FALCON1024; }

static_assert(FALCON512.pk_bytes == 1 + 14 * 512 / 8 && FALCON1024.pk_bytes == 1 + 14 * 1024 / 8);
static_assert(FALCON512.sk_bytes == 1 + 2 * 6 * 512 / 8 + 512 && FALCON1024.sk_bytes == 1 + 2 * 5 * 1024 / 8 + 1024);

}  // namespace kv::falcon
