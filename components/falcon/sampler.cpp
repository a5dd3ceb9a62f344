// BaseSampler, ApproxExp, BerExp and SamplerZ (Falcon specification v1.2,
// Algorithms 12 to 15, Table 3.1 and the list C of section 3.9.3).
#include "components/falcon/sampler.h"

#include <cstring>

#include "common/config.h"
#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/falcon/params.h"

namespace kv::falcon {

namespace {

// RCDT of Table 3.1 (2^72 scale) as (top 8 bits, low 64 bits).
struct U72 {
    uint32_t hi;
    uint64_t lo;
};
constexpr U72 RCDT[18] = {
    {163, 0xF7F42ED3AC391802ULL}, {84, 0xD32B181F3F7DDB82ULL}, {34, 0x7DCDD0934829C1FFULL},
    {10, 0xD1754377C7994AE4ULL},  {2, 0x95846CAEF33F1F6FULL},  {0, 0x774AC754ED74BD5FULL},
    {0, 0x1024DD542B776AE4ULL},   {0, 0x01A1FFDC65AD63DAULL},  {0, 0x001F80D88A7B6428ULL},
    {0, 0x0001C3FDB2040C69ULL},   {0, 0x000012CF24D031FBULL},  {0, 0x000000949F8B091FULL},
    {0, 0x00000003665DA998ULL},   {0, 0x000000000EBF6EBBULL},  {0, 0x00000000002F5D7EULL},
    {0, 0x0000000000007098ULL},   {0, 0x00000000000000C6ULL},  {0, 0x0000000000000001ULL},
};

// The list C of ApproxExp (section 3.9.3).
constexpr uint64_t C[13] = {
    0x00000004741183A3ULL, 0x00000036548CFC06ULL, 0x0000024FDCBF140AULL, 0x0000171D939DE045ULL,
    0x0000D00CF58F6F84ULL, 0x000680681CF796E3ULL, 0x002D82D8305B0FEAULL, 0x011111110E066FD0ULL,
    0x0555555555070F00ULL, 0x155555555581FF00ULL, 0x400000000002B400ULL, 0x7FFFFFFFFFFF4800ULL,
    0x8000000000000000ULL,
};

constexpr double LN2 = 0.69314718055994530941723212145818;
constexpr double INV_LN2 = 1.4426950408889634073599246810019;
constexpr double INV_2SIGMA_MAX2 = 1.0 / (2.0 * SIGMA_MAX * SIGMA_MAX);
constexpr double TWO63 = 9223372036854775808.0;
constexpr double TWO62 = 4611686018427387904.0;

// (a * b) >> 63 over 128 bits.
inline uint64_t mulhi63(uint64_t a, uint64_t b) {
#if KV_HAVE_INT128
    return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b) >> 63);
#else
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
    uint64_t lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
    return (hi << 1) | (lo >> 63);
#endif
}

// floor(x) for |x| < 2^62, without a branch on x.
inline int64_t floor_ct(double x) {
    int64_t t = static_cast<int64_t>(x);  // truncation
    return t - static_cast<int64_t>(x < static_cast<double>(t));
}

}  // namespace

int32_t base_sampler(ByteSource &src) {
    // u = UniformBits(72), big-endian: top 8 bits and low 64 bits
    uint32_t hi;
    uint64_t lo = 0;
    if (src.pos + 9 <= sizeof src.buf) {
        const uint8_t *b = src.buf + src.pos;
        src.pos += 9;
        hi = b[0];
        for (int k = 1; k < 9; k++) lo = (lo << 8) | b[k];
    } else {
        hi = source_byte(src);
        for (int k = 1; k < 9; k++) lo = (lo << 8) | source_byte(src);
    }
    int32_t z0 = 0;
    for (const U72 &r : RCDT) {
        // borrow of lo - r.lo, then of hi - r.hi - borrow: 1 when u < RCDT[i]
        uint64_t d = lo - r.lo;
        uint64_t borrow = ((~lo & r.lo) | (~(lo ^ r.lo) & d)) >> 63;
        z0 += static_cast<int32_t>((static_cast<uint64_t>(hi) - r.hi - borrow) >> 63);
    }
    return z0;
}

uint64_t approx_exp(double x, double ccs) {
    // z = floor(2^63 x); rounding in BerExp may leave x = -0.5 ulp, clamped
    // to 0 with a mask (no branch).
    int64_t zs = static_cast<int64_t>(x * TWO63);
    uint64_t z = static_cast<uint64_t>(zs & ~(zs >> 63));
    uint64_t y = C[0];
    for (int u = 1; u <= 12; u++) y = C[u] - mulhi63(z, y);
    // z = floor(2^63 ccs) for ccs in [1/2, 1]: 2^63 ccs - 2^62 is exact and
    // fits int64; a value above 2^63 (rounding at sigma' = sigma_min) is
    // capped at 2^63 with a mask.
    z = static_cast<uint64_t>(static_cast<int64_t>(ccs * TWO63 - TWO62)) + (uint64_t{1} << 62);
    const uint64_t over = static_cast<uint64_t>(static_cast<int64_t>((uint64_t{1} << 63) - z) >> 63);
    z = (z & ~over) | ((uint64_t{1} << 63) & over);
    return mulhi63(z, y);
}

int ber_exp(ByteSource &src, double x, double ccs) {
    int32_t s = static_cast<int32_t>(x * INV_LN2);  // x >= 0: truncation is floor
    double r = x - static_cast<double>(s) * LN2;
    uint32_t su = static_cast<uint32_t>(s);
    su ^= (su ^ 63u) & (0u - ((63u - su) >> 31));  // min(s, 63)
    uint64_t z = ((approx_exp(r, ccs) << 1) - 1) >> su;
    int32_t w;
    int i = 64;
    do {
        i -= 8;
        w = static_cast<int32_t>(source_byte(src)) - static_cast<int32_t>((z >> i) & 0xFF);
        KV_PUBLIC(&w, sizeof w);  // the byte-wise comparison may stop early (Algorithm 14, line 9)
    } while (w == 0 && i > 0);
    return static_cast<int>(static_cast<uint32_t>(w) >> 31);
}

int32_t sampler_z(ByteSource &src, double mu, double isigma, double sigma_min) {
    const int64_t s = floor_ct(mu);
    const double r = mu - static_cast<double>(s);
    const double dss = 0.5 * (isigma * isigma);
    const double ccs = isigma * sigma_min;
    for (;;) {
        int32_t z0 = base_sampler(src);
        int32_t b = source_byte(src) & 1;
        int32_t z = b + ((b << 1) - 1) * z0;
        double zr = static_cast<double>(z) - r;
        double x = zr * zr * dss - static_cast<double>(z0 * z0) * INV_2SIGMA_MAX2;
        if (ber_exp(src, x, ccs)) return static_cast<int32_t>(s + z);
    }
}

}  // namespace kv::falcon
