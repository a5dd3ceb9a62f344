// The body of SamplerZ (Falcon specification v1.2, Algorithms 12 to 15),
// written once and compiled twice: as the portable twin (sampler.cpp) and as
// the AVX2 twin (native/x86_64/sampler_avx2.cpp), which differ only in how
// BaseSampler compares its 72 uniform bits with the table (the RCDT counter
// passed in). Same bytes read in the same order, same integer and IEEE-754
// operations: the results are identical. Each includer gets its own internal
// copy (internal linkage, always inlined).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/config.h"
#include "common/ctgrind.h"
#include "components/falcon/params.h"
#include "components/falcon/prng.h"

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
constexpr uint64_t APPROX_C[13] = {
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

// The high 64 bits of a * b.
KV_ALWAYS_INLINE uint64_t mulhi64(uint64_t a, uint64_t b) {
#if KV_HAVE_INT128
    return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
#else
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

// floor(x) for |x| < 2^62, without a branch on x.
KV_ALWAYS_INLINE int64_t floor_ct(double x) {
    int64_t t = static_cast<int64_t>(x);  // truncation
    return t - static_cast<int64_t>(x < static_cast<double>(t));
}

// BaseSampler's count of table entries above u, u the big-endian 72-bit
// value of b[0..9): the portable form, one 72-bit subtraction per entry.
KV_ALWAYS_INLINE int32_t rcdt_count_body(const uint8_t b[9]) {
    const uint32_t hi = b[0];
    uint64_t lo = 0;
    for (int k = 1; k < 9; k++) lo = (lo << 8) | b[k];
    int32_t z0 = 0;
    for (const U72 &r : RCDT) {
        // borrow of lo - r.lo, then of hi - r.hi - borrow: 1 when u < RCDT[i]
        uint64_t d = lo - r.lo;
        uint64_t borrow = ((~lo & r.lo) | (~(lo ^ r.lo) & d)) >> 63;
        z0 += static_cast<int32_t>((static_cast<uint64_t>(hi) - r.hi - borrow) >> 63);
    }
    return z0;
}

// floor(2^63 ccs) for ccs in [1/2, 1]: 2^63 ccs - 2^62 is exact and fits
// int64; a value above 2^63 (rounding at sigma' = sigma_min) is capped at
// 2^63 with a mask.
KV_ALWAYS_INLINE uint64_t ccs_fixed(double ccs) {
    uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(ccs * TWO63 - TWO62)) + (uint64_t{1} << 62);
    const uint64_t over = static_cast<uint64_t>(static_cast<int64_t>((uint64_t{1} << 63) - z) >> 63);
    return (z & ~over) | ((uint64_t{1} << 63) & over);
}

// ApproxExp with ccs given as ccs_fixed(ccs). Each step of Horner's rule
// is (z y) >> 63 = (2z y) >> 64 for z < 2^63 (here z = floor(2^63 x) with
// 0 <= x < 1): one high product. The last factor, floor(2^63 ccs) <= 2^63,
// may be 2^63 itself, where (2^63 y) >> 63 = y is added by a mask.
KV_ALWAYS_INLINE uint64_t approx_exp_fixed(double x, uint64_t zc) {
    // z = floor(2^63 x); rounding in BerExp may leave x = -0.5 ulp, clamped
    // to 0 with a mask (no branch).
    int64_t zs = static_cast<int64_t>(x * TWO63);
    const uint64_t z2 = static_cast<uint64_t>(zs & ~(zs >> 63)) << 1;
    uint64_t y = APPROX_C[0];
    for (int u = 1; u <= 12; u++) y = APPROX_C[u] - mulhi64(z2, y);
    return mulhi64(zc << 1, y) + (y & (0 - (zc >> 63)));
}

KV_ALWAYS_INLINE uint64_t approx_exp_body(double x, double ccs) { return approx_exp_fixed(x, ccs_fixed(ccs)); }

// The 64-bit value that BerExp compares, byte by byte from the top, with
// its random bytes: (2 ApproxExp(r, ccs) - 1) >> min(s, 63) for x = s ln 2 + r.
KV_ALWAYS_INLINE uint64_t ber_threshold(double x, uint64_t zc) {
    int32_t s = static_cast<int32_t>(x * INV_LN2);  // x >= 0: truncation is floor
    double r = x - static_cast<double>(s) * LN2;
    uint32_t su = static_cast<uint32_t>(s);
    su ^= (su ^ 63u) & (0u - ((63u - su) >> 31));  // min(s, 63)
    return ((approx_exp_fixed(r, zc) << 1) - 1) >> su;
}

// BerExp's comparison from byte i (56, 48, ... 0) of z on: the random bytes
// come from src until one differs (Algorithm 14, line 9); 1 to accept.
KV_ALWAYS_INLINE int ber_compare(ByteSource &src, uint64_t z, int i) {
    int32_t w;
    for (;;) {
        w = static_cast<int32_t>(source_byte(src)) - static_cast<int32_t>((z >> i) & 0xFF);
        KV_PUBLIC(&w, sizeof w);  // the byte-wise comparison may stop early (Algorithm 14, line 9)
        if (w != 0 || i == 0) break;
        i -= 8;
    }
    return static_cast<int>(static_cast<uint32_t>(w) >> 31);
}

KV_ALWAYS_INLINE int ber_exp_body(ByteSource &src, double x, double ccs) {
    return ber_compare(src, ber_threshold(x, ccs_fixed(ccs)), 56);
}

// One trial of SamplerZ from its ten bytes u[0..9) (UniformBits(72)) and
// the sign byte u[9]: the candidate z and BerExp's threshold.
template <class Rcdt>
KV_ALWAYS_INLINE void sampler_trial(const uint8_t *u, double r, double dss, uint64_t zc, Rcdt rcdt, int32_t &z,
                                    uint64_t &thr) {
    const int32_t z0 = rcdt(u);
    const int32_t b = u[9] & 1;
    z = b + ((b << 1) - 1) * z0;
    double zr = static_cast<double>(z) - r;
    double x = zr * zr * dss - static_cast<double>(z0 * z0) * INV_2SIGMA_MAX2;
    thr = ber_threshold(x, zc);
}

// SamplerZ with the given RCDT counter (rcdt(const uint8_t[9]) -> z0). A
// trial reads ten bytes, then BerExp's bytes from the top until one differs
// from the threshold's; where the buffer holds the ten and the first of
// those, they are read in place.
template <class Rcdt>
KV_ALWAYS_INLINE int32_t sampler_z_body(ByteSource &src, double mu, double isigma, double sigma_min, Rcdt rcdt) {
    const int64_t s = floor_ct(mu);
    const double r = mu - static_cast<double>(s);
    const double dss = 0.5 * (isigma * isigma);
    const uint64_t zc = ccs_fixed(isigma * sigma_min);
    for (;;) {
        int32_t z;
        uint64_t thr;
        if (src.pos + 11 <= sizeof src.buf) {
            const uint8_t *p = src.buf + src.pos;
            src.pos += 11;
            sampler_trial(p, r, dss, zc, rcdt, z, thr);
            int32_t w = static_cast<int32_t>(p[10]) - static_cast<int32_t>(thr >> 56);
            KV_PUBLIC(&w, sizeof w);  // the byte-wise comparison may stop early (Algorithm 14, line 9)
            if (w < 0 || (w == 0 && ber_compare(src, thr, 48))) return static_cast<int32_t>(s + z);
        } else {
            uint8_t u[10];
            for (int k = 0; k < 10; k++) u[k] = source_byte(src);
            sampler_trial(u, r, dss, zc, rcdt, z, thr);
            if (ber_compare(src, thr, 56)) return static_cast<int32_t>(s + z);
        }
    }
}

}  // namespace
}  // namespace kv::falcon
