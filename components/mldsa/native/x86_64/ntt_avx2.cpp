// ML-DSA's NTT, inverse NTT and pointwise products (FIPS 204 Algorithms 41,
// 42 and 45) in AVX2, eight coefficients per register. Montgomery reduction
// as in field.h: for a 64-bit product p, t = (int32)(p * q^-1 mod 2^32) and
// r = (p - t q) / 2^32, on the even and the odd lanes separately, with each
// twiddle's product by q^-1 taken from a table. The transform makes two
// passes over memory: distances 128, 64 and 32 on eight registers holding
// a[8j + 32i] (i = 0..7), then per block of 64 coefficients distances 16 and
// 8 between registers and, after an 8 x 8 transposition, distances 4, 2 and
// 1 with one twiddle per lane. Every butterfly is the portable kernel's, so
// the outputs are identical.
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

// The twiddles of the layers that use one twiddle for all lanes: zetas[m]
// (forward) and -zetas[m] (inverse).
constexpr std::array<Twiddle, 256> make_broadcast(int sign) {
    std::array<Twiddle, 256> t{};
    for (size_t m = 0; m < 256; m++) t[m] = twiddle(sign * int64_t{kZetas[m]});
    return t;
}
constexpr std::array<Twiddle, 256> kForwardTwiddles = make_broadcast(1);
constexpr std::array<Twiddle, 256> kInverseTwiddles = make_broadcast(-1);

// One twiddle per lane, with the odd lanes' values also moved down to the
// even lanes (z_odd[2i] = z[2i + 1]), which the multiplications read.
struct LaneTwiddles {
    int32_t z[8], zq[8], z_odd[8], zq_odd[8];
};

// Per-lane twiddles of the transposed layers: lane l of group g (64
// coefficients) holds block 8g + l. Distance 4: one twiddle per block;
// distance 2: two (j = 0, 1); distance 1: four (j = 0 .. 3). The forward
// transform takes zetas[m] with m counting up from the first block of a
// layer (32, 64, 128); the inverse takes -zetas[m] with m counting down
// (63, 127, 255), as Algorithms 41 and 42 walk them.
struct LaneTables {
    LaneTwiddles d4[4];
    LaneTwiddles d2[4][2];
    LaneTwiddles d1[4][4];
};

constexpr void set_lane(LaneTwiddles &t, int l, Twiddle w) {
    t.z[l] = w.z;
    t.zq[l] = w.zq;
    if (l % 2 == 1) {
        t.z_odd[l - 1] = t.z_odd[l] = w.z;
        t.zq_odd[l - 1] = t.zq_odd[l] = w.zq;
    }
}

constexpr LaneTables make_lane_tables(bool inverse) {
    const int sign = inverse ? -1 : 1;
    // The twiddle index of block b of the layer whose first block takes first.
    auto at = [inverse](int first, int b) { return static_cast<size_t>(inverse ? 2 * first - 1 - b : first + b); };
    LaneTables t{};
    for (int g = 0; g < 4; g++)
        for (int l = 0; l < 8; l++) {
            const int blk = 8 * g + l;
            set_lane(t.d4[g], l, twiddle(sign * int64_t{kZetas[at(32, blk)]}));
            for (int j = 0; j < 2; j++) set_lane(t.d2[g][j], l, twiddle(sign * int64_t{kZetas[at(64, 2 * blk + j)]}));
            for (int j = 0; j < 4; j++) set_lane(t.d1[g][j], l, twiddle(sign * int64_t{kZetas[at(128, 4 * blk + j)]}));
        }
    return t;
}

alignas(32) constexpr LaneTables kForwardLanes = make_lane_tables(false);
alignas(32) constexpr LaneTables kInverseLanes = make_lane_tables(true);

KV_TARGET_AVX2 inline __m256i load(const int32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
KV_TARGET_AVX2 inline void store(int32_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

// The odd lanes of a copied down to the even lanes, where the 32 x 32 -> 64
// bit multiplications read them (a shuffle: it leaves the shift and
// multiply units to the multiplications).
KV_TARGET_AVX2 inline __m256i odd_down(__m256i a) { return _mm256_shuffle_epi32(a, 0xF5); }

// Montgomery reduction of the 64-bit products held in the even lanes
// (pe) and the odd lanes (po, shifted down) of two registers; te / to:
// their low 32 bits times q^-1 (only the low 32 bits of each lane count).
KV_TARGET_AVX2 inline __m256i reduce_pairs(__m256i pe, __m256i po, __m256i te, __m256i to) {
    const __m256i q = _mm256_set1_epi32(Q);
    const __m256i re = _mm256_sub_epi64(pe, _mm256_mul_epi32(te, q));
    const __m256i ro = _mm256_sub_epi64(po, _mm256_mul_epi32(to, q));
    // The results are the high halves: even lanes move down, odd ones stay.
    return _mm256_blend_epi32(odd_down(re), ro, 0xAA);
}

// a_i z_i 2^-32 mod q for every lane: z / zq hold the even lanes' twiddles
// (and their products by q^-1) in their even lanes, zo / zqo the odd lanes'.
KV_TARGET_AVX2 inline __m256i mont_mul(__m256i a, __m256i z, __m256i zq, __m256i zo, __m256i zqo) {
    const __m256i ao = odd_down(a);
    const __m256i pe = _mm256_mul_epi32(a, z), po = _mm256_mul_epi32(ao, zo);
    const __m256i te = _mm256_mul_epi32(a, zq), to = _mm256_mul_epi32(ao, zqo);
    return reduce_pairs(pe, po, te, to);
}

// One twiddle for all lanes.
struct Broadcast {
    __m256i z, zq;
};
KV_TARGET_AVX2 inline Broadcast broadcast(const Twiddle &w) {
    return {_mm256_set1_epi32(w.z), _mm256_set1_epi32(w.zq)};
}
KV_TARGET_AVX2 inline __m256i mont_mul(__m256i a, Broadcast w) { return mont_mul(a, w.z, w.zq, w.z, w.zq); }
KV_TARGET_AVX2 inline __m256i mont_mul(__m256i a, const LaneTwiddles &w) {
    return mont_mul(a, load(w.z), load(w.zq), load(w.z_odd), load(w.zq_odd));
}

// a_i b_i 2^-32 mod q for every lane (both operands variable).
KV_TARGET_AVX2 inline __m256i mont_mul_vv(__m256i a, __m256i b) {
    const __m256i qinv = _mm256_set1_epi32(static_cast<int32_t>(QINV));
    const __m256i pe = _mm256_mul_epi32(a, b);
    const __m256i po = _mm256_mul_epi32(odd_down(a), odd_down(b));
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
template <class W>
KV_TARGET_AVX2 inline void fwd_bf(__m256i &x, __m256i &y, const W &w) {
    const __m256i t = mont_mul(y, w);
    y = _mm256_sub_epi32(x, t);
    x = _mm256_add_epi32(x, t);
}

// Inverse butterfly: (x, y) -> (x + y, (x - y) z 2^-32).
template <class W>
KV_TARGET_AVX2 inline void inv_bf(__m256i &x, __m256i &y, const W &w) {
    const __m256i d = _mm256_sub_epi32(x, y);
    x = _mm256_add_epi32(x, y);
    y = mont_mul(d, w);
}

}  // namespace

KV_TARGET_AVX2 void ntt_avx2(int32_t a[256]) {
    const auto &zt = kForwardTwiddles;
    // Distances 128, 64, 32 (twiddles 1; 2, 3; 4 .. 7): v[i] = a[8j + 32i].
    for (int j = 0; j < 4; j++) {
        __m256i v[8];
        for (int i = 0; i < 8; i++) v[i] = load(a + 8 * j + 32 * i);
        const Broadcast w1 = broadcast(zt[1]);
        for (int i = 0; i < 4; i++) fwd_bf(v[i], v[i + 4], w1);
        for (int b = 0; b < 2; b++) {
            const Broadcast w = broadcast(zt[static_cast<size_t>(2 + b)]);
            fwd_bf(v[4 * b], v[4 * b + 2], w);
            fwd_bf(v[4 * b + 1], v[4 * b + 3], w);
        }
        for (int b = 0; b < 4; b++) fwd_bf(v[2 * b], v[2 * b + 1], broadcast(zt[static_cast<size_t>(4 + b)]));
        for (int i = 0; i < 8; i++) store(a + 8 * j + 32 * i, v[i]);
    }
    // Per group g of 64: distances 16 and 8 (twiddles 8 + 2g + b, 16 + 4g +
    // b), then 4, 2, 1 on the transposition: v[i] lane l = a[64 g + 8 l + i].
    const LaneTables &t = kForwardLanes;
    for (int g = 0; g < 4; g++) {
        __m256i v[8];
        for (int i = 0; i < 8; i++) v[i] = load(a + 64 * g + 8 * i);
        for (int b = 0; b < 2; b++) {
            const Broadcast w = broadcast(zt[static_cast<size_t>(8 + 2 * g + b)]);
            fwd_bf(v[4 * b], v[4 * b + 2], w);
            fwd_bf(v[4 * b + 1], v[4 * b + 3], w);
        }
        for (int b = 0; b < 4; b++) fwd_bf(v[2 * b], v[2 * b + 1], broadcast(zt[static_cast<size_t>(16 + 4 * g + b)]));
        transpose8(v);
        for (int i = 0; i < 4; i++) fwd_bf(v[i], v[i + 4], t.d4[g]);
        for (int j = 0; j < 2; j++) {
            fwd_bf(v[4 * j], v[4 * j + 2], t.d2[g][j]);
            fwd_bf(v[4 * j + 1], v[4 * j + 3], t.d2[g][j]);
        }
        for (int j = 0; j < 4; j++) fwd_bf(v[2 * j], v[2 * j + 1], t.d1[g][j]);
        transpose8(v);
        for (int i = 0; i < 8; i++) store(a + 64 * g + 8 * i, v[i]);
    }
}

KV_TARGET_AVX2 void invntt_avx2(int32_t a[256]) {
    const auto &zt = kInverseTwiddles;
    const LaneTables &t = kInverseLanes;
    // Per group g of 64: distances 1, 2, 4 on the transposition, then 8 and
    // 16 (the blocks of a layer in increasing order take -zetas[m - 1],
    // -zetas[m - 2], ... with m = 32, then 16).
    for (int g = 0; g < 4; g++) {
        __m256i v[8];
        for (int i = 0; i < 8; i++) v[i] = load(a + 64 * g + 8 * i);
        transpose8(v);
        for (int j = 0; j < 4; j++) inv_bf(v[2 * j], v[2 * j + 1], t.d1[g][j]);
        for (int j = 0; j < 2; j++) {
            inv_bf(v[4 * j], v[4 * j + 2], t.d2[g][j]);
            inv_bf(v[4 * j + 1], v[4 * j + 3], t.d2[g][j]);
        }
        for (int i = 0; i < 4; i++) inv_bf(v[i], v[i + 4], t.d4[g]);
        transpose8(v);
        for (int b = 0; b < 4; b++) inv_bf(v[2 * b], v[2 * b + 1], broadcast(zt[static_cast<size_t>(31 - 4 * g - b)]));
        for (int b = 0; b < 2; b++) {
            const Broadcast w = broadcast(zt[static_cast<size_t>(15 - 2 * g - b)]);
            inv_bf(v[4 * b], v[4 * b + 2], w);
            inv_bf(v[4 * b + 1], v[4 * b + 3], w);
        }
        for (int i = 0; i < 8; i++) store(a + 64 * g + 8 * i, v[i]);
    }
    // Distances 32 and 64 (twiddles 7 .. 4; 3, 2), then 128 with the scaling
    // by 2^64 / 256 folded in: v[i] = a[8j + 32i].
    const Broadcast s = broadcast(twiddle(kInvNScale)), f = broadcast(twiddle(kLastScaledZeta));
    for (int j = 0; j < 4; j++) {
        __m256i v[8];
        for (int i = 0; i < 8; i++) v[i] = load(a + 8 * j + 32 * i);
        for (int b = 0; b < 4; b++) inv_bf(v[2 * b], v[2 * b + 1], broadcast(zt[static_cast<size_t>(7 - b)]));
        for (int b = 0; b < 2; b++) {
            const Broadcast w = broadcast(zt[static_cast<size_t>(3 - b)]);
            inv_bf(v[4 * b], v[4 * b + 2], w);
            inv_bf(v[4 * b + 1], v[4 * b + 3], w);
        }
        for (int i = 0; i < 4; i++) {
            const __m256i x = v[i], y = v[i + 4];
            store(a + 8 * j + 32 * i, mont_mul(_mm256_add_epi32(x, y), s));
            store(a + 8 * j + 32 * (i + 4), mont_mul(_mm256_sub_epi32(x, y), f));
        }
    }
}

KV_TARGET_AVX2 void pointwise_avx2(int32_t out[256], const int32_t a[256], const int32_t b[256]) {
    for (int i = 0; i < 256; i += 8) store(out + i, mont_mul_vv(load(a + i), load(b + i)));
}

namespace {
// The row product over TERMS terms (a constant, so the loop unrolls), or
// over n terms when TERMS is 0; plus c o t where c is not null.
template <int TERMS>
KV_TARGET_AVX2 inline void row_product_n(int32_t out[256], const int32_t *a, const int32_t *v, int n,
                                         const int32_t *c, const int32_t *t) {
    const int terms = TERMS != 0 ? TERMS : n;
    const __m256i qinv = _mm256_set1_epi32(static_cast<int32_t>(QINV));
    for (int i = 0; i < 256; i += 8) {
        // 64-bit sums of the even and the odd lanes' products.
        __m256i se = _mm256_setzero_si256(), so = _mm256_setzero_si256();
        for (int j = 0; j <= terms; j++) {
            if (j == terms && c == nullptr) break;
            const __m256i x = j < terms ? load(a + 256 * j + i) : load(c + i);
            const __m256i y = j < terms ? load(v + 256 * j + i) : load(t + i);
            se = _mm256_add_epi64(se, _mm256_mul_epi32(x, y));
            so = _mm256_add_epi64(so, _mm256_mul_epi32(odd_down(x), odd_down(y)));
        }
        store(out + i, reduce_pairs(se, so, _mm256_mul_epi32(se, qinv), _mm256_mul_epi32(so, qinv)));
    }
}

KV_TARGET_AVX2 void row_product_any(int32_t out[256], const int32_t *a, const int32_t *v, int n, const int32_t *c,
                                    const int32_t *t) {
    switch (n) {
        case 4: return row_product_n<4>(out, a, v, n, c, t);
        case 5: return row_product_n<5>(out, a, v, n, c, t);
        case 7: return row_product_n<7>(out, a, v, n, c, t);
        default: return row_product_n<0>(out, a, v, n, c, t);
    }
}
}  // namespace

KV_TARGET_AVX2 void row_product_avx2(int32_t out[256], const int32_t *a, const int32_t *v, int n) {
    row_product_any(out, a, v, n, nullptr, nullptr);
}

KV_TARGET_AVX2 void row_product_plus_avx2(int32_t out[256], const int32_t *a, const int32_t *v, int n,
                                          const int32_t c[256], const int32_t t[256]) {
    row_product_any(out, a, v, n, c, t);
}

}  // namespace kv::mldsa
#endif
