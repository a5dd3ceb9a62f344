// ML-DSA's NTT, inverse NTT and pointwise products (FIPS 204 Algorithms 41,
// 42 and 45) in AVX2, eight coefficients per register. Montgomery reduction
// as in field.h: for a 64-bit product p, t = (int32)(p * q^-1 mod 2^32) and
// r = (p - t q) / 2^32, on the even and the odd lanes separately. The
// butterflies at distance 128 ... 8 work between registers; for distances 4,
// 2 and 1 each block of 64 coefficients is transposed (8 x 8), so that those
// layers work between registers too, with one twiddle per lane. Every
// intermediate equals the portable kernel's, so the outputs are identical.
#include "components/mldsa/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <array>

#include "common/secure_zero.h"
#include "components/mldsa/field.h"
#include "components/mldsa/ntt_tables.h"

namespace kv::mldsa {
namespace {

using ntt_tables::kInvNScale;
using ntt_tables::kLastScaledZeta;
using ntt_tables::kZetas;

// A twiddle with its product by q^-1 mod 2^32 (saves a multiplication).
struct Twiddle {
    int32_t z, zq;
};
constexpr Twiddle twiddle(int64_t z) {
    return {static_cast<int32_t>(z), static_cast<int32_t>(static_cast<uint32_t>(z) * QINV)};
}

// Per-lane twiddles of the transposed layers: lane l of group g (64
// coefficients) holds block 8g + l. Distance 4: one twiddle per block;
// distance 2: two (j = 0, 1); distance 1: four (j = 0 .. 3). The forward
// transform takes zetas[m] with m counting up from the first block of a
// layer (32, 64, 128); the inverse takes -zetas[m] with m counting down
// (63, 127, 255), as Algorithms 41 and 42 walk them.
struct LaneTables {
    int32_t z4[4][8], z4q[4][8];
    int32_t z2[4][2][8], z2q[4][2][8];
    int32_t z1[4][4][8], z1q[4][4][8];
};

constexpr LaneTables make_lane_tables(bool inverse) {
    const int sign = inverse ? -1 : 1;
    // The twiddle index of block b of the layer whose first block takes first.
    auto at = [inverse](int first, int b) { return static_cast<size_t>(inverse ? 2 * first - 1 - b : first + b); };
    LaneTables t{};
    for (int g = 0; g < 4; g++)
        for (int l = 0; l < 8; l++) {
            const int blk = 8 * g + l;
            Twiddle w = twiddle(sign * int64_t{kZetas[at(32, blk)]});
            t.z4[g][l] = w.z;
            t.z4q[g][l] = w.zq;
            for (int j = 0; j < 2; j++) {
                w = twiddle(sign * int64_t{kZetas[at(64, 2 * blk + j)]});
                t.z2[g][j][l] = w.z;
                t.z2q[g][j][l] = w.zq;
            }
            for (int j = 0; j < 4; j++) {
                w = twiddle(sign * int64_t{kZetas[at(128, 4 * blk + j)]});
                t.z1[g][j][l] = w.z;
                t.z1q[g][j][l] = w.zq;
            }
        }
    return t;
}

alignas(32) constexpr LaneTables kForwardLanes = make_lane_tables(false);
alignas(32) constexpr LaneTables kInverseLanes = make_lane_tables(true);

KV_TARGET_AVX2 inline __m256i load(const int32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
KV_TARGET_AVX2 inline void store(int32_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

// Montgomery reduction of the 64-bit products held in the even lanes
// (pe) and the odd lanes (po, shifted down) of two registers; te / to:
// their low 32 bits times q^-1 (only the low 32 bits of each lane count).
KV_TARGET_AVX2 inline __m256i reduce_pairs(__m256i pe, __m256i po, __m256i te, __m256i to) {
    const __m256i q = _mm256_set1_epi32(Q);
    const __m256i re = _mm256_sub_epi64(pe, _mm256_mul_epi32(te, q));
    const __m256i ro = _mm256_sub_epi64(po, _mm256_mul_epi32(to, q));
    // The results are the high halves: even lanes move down, odd ones stay.
    return _mm256_blend_epi32(_mm256_srli_epi64(re, 32), ro, 0xAA);
}

// a_i z_i 2^-32 mod q for every lane, with zq = z q^-1 mod 2^32.
KV_TARGET_AVX2 inline __m256i mont_mul(__m256i a, __m256i z, __m256i zq) {
    const __m256i ao = _mm256_srli_epi64(a, 32);
    const __m256i zo = _mm256_srli_epi64(z, 32);
    const __m256i zqo = _mm256_srli_epi64(zq, 32);
    const __m256i pe = _mm256_mul_epi32(a, z), po = _mm256_mul_epi32(ao, zo);
    const __m256i te = _mm256_mul_epi32(a, zq), to = _mm256_mul_epi32(ao, zqo);
    return reduce_pairs(pe, po, te, to);
}

// The same with one twiddle for every lane.
KV_TARGET_AVX2 inline __m256i mont_mul(__m256i a, Twiddle w) {
    return mont_mul(a, _mm256_set1_epi32(w.z), _mm256_set1_epi32(w.zq));
}

// a_i b_i 2^-32 mod q for every lane (both operands variable).
KV_TARGET_AVX2 inline __m256i mont_mul_vv(__m256i a, __m256i b) {
    const __m256i qinv = _mm256_set1_epi32(static_cast<int32_t>(QINV));
    const __m256i pe = _mm256_mul_epi32(a, b);
    const __m256i po = _mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
    return reduce_pairs(pe, po, _mm256_mul_epi32(pe, qinv), _mm256_mul_epi32(po, qinv));
}

// Transposes the 8 x 8 matrix of 32-bit values in v (row i = v[i]).
KV_TARGET_AVX2 inline void transpose8(__m256i v[8]) {
    __m256i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(v[i], v[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(v[i], v[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; i++) {
        v[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        v[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

// Forward butterfly: (x, y) -> (x + t, x - t) with t = y z 2^-32.
KV_TARGET_AVX2 inline void fwd_bf(__m256i &x, __m256i &y, __m256i z, __m256i zq) {
    const __m256i t = mont_mul(y, z, zq);
    y = _mm256_sub_epi32(x, t);
    x = _mm256_add_epi32(x, t);
}

// Inverse butterfly: (x, y) -> (x + y, (x - y) z 2^-32).
KV_TARGET_AVX2 inline void inv_bf(__m256i &x, __m256i &y, __m256i z, __m256i zq) {
    const __m256i d = _mm256_sub_epi32(x, y);
    x = _mm256_add_epi32(x, y);
    y = mont_mul(d, z, zq);
}

}  // namespace

KV_TARGET_AVX2 void ntt_kernel_avx2(int32_t a[256]) {
    // Distances 128 ... 8: twiddle m for the block starting at s.
    int m = 0;
    for (int len = 128; len >= 8; len >>= 1)
        for (int start = 0; start < 256; start += 2 * len) {
            const Twiddle w = twiddle(kZetas[static_cast<size_t>(++m)]);
            const __m256i z = _mm256_set1_epi32(w.z), zq = _mm256_set1_epi32(w.zq);
            for (int j = start; j < start + len; j += 8) {
                __m256i x = load(a + j), y = load(a + j + len);
                fwd_bf(x, y, z, zq);
                store(a + j, x);
                store(a + j + len, y);
            }
        }
    // Distances 4, 2, 1 on transposed groups: v[i] lane l = a[64 g + 8 l + i].
    const LaneTables &t = kForwardLanes;
    for (int g = 0; g < 4; g++) {
        __m256i v[8];
        for (int i = 0; i < 8; i++) v[i] = load(a + 64 * g + 8 * i);
        transpose8(v);
        {
            const __m256i z = load(t.z4[g]), zq = load(t.z4q[g]);
            for (int i = 0; i < 4; i++) fwd_bf(v[i], v[i + 4], z, zq);
        }
        for (int j = 0; j < 2; j++) {
            const __m256i z = load(t.z2[g][j]), zq = load(t.z2q[g][j]);
            fwd_bf(v[4 * j], v[4 * j + 2], z, zq);
            fwd_bf(v[4 * j + 1], v[4 * j + 3], z, zq);
        }
        for (int j = 0; j < 4; j++) fwd_bf(v[2 * j], v[2 * j + 1], load(t.z1[g][j]), load(t.z1q[g][j]));
        transpose8(v);
        for (int i = 0; i < 8; i++) store(a + 64 * g + 8 * i, v[i]);
    }
}

KV_TARGET_AVX2 void invntt_kernel_avx2(int32_t a[256]) {
    const LaneTables &t = kInverseLanes;
    for (int g = 0; g < 4; g++) {
        __m256i v[8];
        for (int i = 0; i < 8; i++) v[i] = load(a + 64 * g + 8 * i);
        transpose8(v);
        for (int j = 0; j < 4; j++) inv_bf(v[2 * j], v[2 * j + 1], load(t.z1[g][j]), load(t.z1q[g][j]));
        for (int j = 0; j < 2; j++) {
            const __m256i z = load(t.z2[g][j]), zq = load(t.z2q[g][j]);
            inv_bf(v[4 * j], v[4 * j + 2], z, zq);
            inv_bf(v[4 * j + 1], v[4 * j + 3], z, zq);
        }
        {
            const __m256i z = load(t.z4[g]), zq = load(t.z4q[g]);
            for (int i = 0; i < 4; i++) inv_bf(v[i], v[i + 4], z, zq);
        }
        transpose8(v);
        for (int i = 0; i < 8; i++) store(a + 64 * g + 8 * i, v[i]);
    }
    // Distances 8 ... 64: the blocks of one layer in increasing order take
    // -zetas[m - 1], -zetas[m - 2], ... (m = 32 before distance 8).
    int m = 32;
    for (int len = 8; len <= 64; len <<= 1) {
        // The portable loop walks the blocks upwards while m counts down.
        for (int start = 0; start < 256; start += 2 * len) {
            const Twiddle w = twiddle(-int64_t{kZetas[static_cast<size_t>(--m)]});
            const __m256i z = _mm256_set1_epi32(w.z), zq = _mm256_set1_epi32(w.zq);
            for (int j = start; j < start + len; j += 8) {
                __m256i x = load(a + j), y = load(a + j + len);
                inv_bf(x, y, z, zq);
                store(a + j, x);
                store(a + j + len, y);
            }
        }
    }
    // Distance 128 with the scaling by 2^64 / 256 folded in.
    const Twiddle s = twiddle(kInvNScale), f = twiddle(kLastScaledZeta);
    for (int j = 0; j < 128; j += 8) {
        const __m256i x = load(a + j), y = load(a + j + 128);
        store(a + j, mont_mul(_mm256_add_epi32(x, y), s));
        store(a + j + 128, mont_mul(_mm256_sub_epi32(x, y), f));
    }
}

KV_TARGET_AVX2 void pointwise_kernel_avx2(int32_t out[256], const int32_t a[256], const int32_t b[256]) {
    for (int i = 0; i < 256; i += 8) store(out + i, mont_mul_vv(load(a + i), load(b + i)));
}

KV_TARGET_AVX2 void row_product_kernel_avx2(int32_t out[256], const int32_t *a, const int32_t *v, int n) {
    const __m256i qinv = _mm256_set1_epi32(static_cast<int32_t>(QINV));
    for (int i = 0; i < 256; i += 8) {
        // 64-bit sums of the even and the odd lanes' products.
        __m256i se = _mm256_setzero_si256(), so = _mm256_setzero_si256();
        for (int j = 0; j < n; j++) {
            const __m256i x = load(a + 256 * j + i), y = load(v + 256 * j + i);
            se = _mm256_add_epi64(se, _mm256_mul_epi32(x, y));
            so = _mm256_add_epi64(so, _mm256_mul_epi32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(y, 32)));
        }
        store(out + i, reduce_pairs(se, so, _mm256_mul_epi32(se, qinv), _mm256_mul_epi32(so, qinv)));
    }
}

}  // namespace kv::mldsa
#endif
