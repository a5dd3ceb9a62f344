// The AVX2 per-coefficient passes of signing and verification, twins of
// rounding_kernels.cpp (same contracts, bit-identical results), eight
// coefficients per register. Decompose divides by 2 gamma2 with 32-bit
// multiplications: r1 = ((r + 127) >> 7) times 1025 / 2^22 (gamma2 =
// (q-1)/32, then reduced mod 16) or times 11275 / 2^24 (gamma2 = (q-1)/88,
// 44 folded to 0), exact for every r in [0, q) (the twin test runs them all).
#include "components/mldsa/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>


#include "common/ct.h"
#include "components/mldsa/params.h"

namespace kv::mldsa {
namespace {

// The unaligned forms of load and store are used, so polynomials passed to these kernels need no
// 32-byte alignment.
KV_TARGET_AVX2 inline __m256i load(const int32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
KV_TARGET_AVX2 inline void store(int32_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
KV_TARGET_AVX2 inline __m256i splat(int32_t x) { return _mm256_set1_epi32(x); }

// a + q where a < 0.
KV_TARGET_AVX2 inline __m256i caddq(__m256i a) {
    // The arithmetic shift turns the sign into a mask of all ones or all zeros, so q is added
    // without a branch. An input in (-q, q) lands in [0, q).
    return _mm256_add_epi32(a, _mm256_and_si256(_mm256_srai_epi32(a, 31), splat(Q)));
}
// The representative in [0, q) of a <= 2^31 - 2^22 - 1 (field.h's freeze).
KV_TARGET_AVX2 inline __m256i freeze(__m256i a) {
    // t is a / 2^23 rounded to nearest, and the input limit keeps the added 2^22 from overflowing.
    // As 2^23 = q + 8191, a - t q is the rounding remainder (at most 2^22 in size) plus 8191 t,
    // which stays inside (-q, q) as caddq needs. For a = q, t = 1 and the result is 0.
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(a, splat(1 << 22)), 23);
    return caddq(_mm256_sub_epi32(a, _mm256_mullo_epi32(t, splat(Q))));
}
// The centred representative of a in [0, q).
KV_TARGET_AVX2 inline __m256i centre(__m256i a) {
    // Values up to (q-1)/2 stay and larger ones drop by q, so q - 1 becomes -1.
    return _mm256_sub_epi32(a, _mm256_and_si256(_mm256_cmpgt_epi32(a, splat((Q - 1) / 2)), splat(Q)));
}
// All-ones lanes where |v| >= bound.
KV_TARGET_AVX2 inline __m256i reaches(__m256i v, int32_t bound) {
    // AVX2 has only a signed greater-than compare, hence bound - 1.
    return _mm256_cmpgt_epi32(_mm256_abs_epi32(v), splat(bound - 1));
}
// Reduces a lane mask to one word: movemask gives four bits per lane, and one set bit is enough.
// Callers OR their masks over the whole polynomial and come here once, so the loops have no early
// exit that depends on the data.
KV_TARGET_AVX2 inline uint32_t any_lane(__m256i m) {
    return ct::mask_nonzero32(static_cast<uint32_t>(_mm256_movemask_epi8(m)));
}

// HighBits of r in [0, q).
template <int32_t GAMMA2>
KV_TARGET_AVX2 inline __m256i high(__m256i r) {
    // Rounds r / 128 up. Both values of 2 gamma2 are multiples of 128, and the smaller t, at most
    // 65472, keeps the products below 2^31.
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(r, splat(127)), 7);
    if constexpr (GAMMA2 == (Q - 1) / 32) {
        const __m256i h = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(t, splat(1025)), splat(1 << 21)), 22);
        // Only the top of the range gives 16: r = q - 1 has t = 65472 and h = 16, which wraps to
        // 0.
        return _mm256_and_si256(h, splat(15));
    } else {
        static_assert(GAMMA2 == (Q - 1) / 88);
        const __m256i h = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(t, splat(11275)), splat(1 << 23)), 24);
        // 43 - h is negative only for h = 44, where the mask is all ones and h xor h gives 0;
        // other values pass unchanged.
        return _mm256_xor_si256(h, _mm256_and_si256(_mm256_srai_epi32(_mm256_sub_epi32(splat(43), h), 31), h));
    }
}
// LowBits of r in [0, q) given r1 = HighBits(r).
template <int32_t GAMMA2>
KV_TARGET_AVX2 inline __m256i low(__m256i r, __m256i r1) {
    // Where high folded the top bucket to 0, nothing is subtracted here and r0 is still close to
    // q. The next step then takes off q, so r = q - 1 gives r1 = 0 and r0 = -1.
    const __m256i r0 = _mm256_sub_epi32(r, _mm256_mullo_epi32(r1, splat(2 * GAMMA2)));
    return _mm256_sub_epi32(r0, _mm256_and_si256(_mm256_cmpgt_epi32(r0, splat((Q - 1) / 2)), splat(Q)));
}

// SimpleBitPack of 32 values below 2^BITS (BITS = 4 or 6) held in v[0 .. 4)
// to out (4 BITS bytes): the values narrowed to bytes in order, joined in
// pairs, for 6 bits then in fours (24 bits), and the packed bytes gathered.
template <int BITS>
KV_TARGET_AVX2 inline void pack32(uint8_t *out, const __m256i v[4]) {
    const __m256i b = _mm256_packus_epi16(_mm256_packus_epi32(v[0], v[1]), _mm256_packus_epi32(v[2], v[3]));
    // The pack instructions work inside each 128-bit half, leaving four bytes of v[0], v[1], v[2],
    // v[3] in the low half and the rest in the high half. This permutation interleaves the 4-byte
    // groups back into coefficient order.
    const __m256i bytes = _mm256_permutevar8x32_epi32(b, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    if constexpr (BITS == 4) {
        const __m256i pairs = _mm256_maddubs_epi16(bytes, _mm256_set1_epi16(0x1001));  // v0 + 16 v1
        // The narrowing leaves each half's eight bytes twice; 0x08 picks 64-bit lanes 0 and 2 to
        // join them. A pair is at most 15 + 16 * 15 = 255, so nothing saturates.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs, pairs), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(packed));
    } else {
        static_assert(BITS == 6);
        const __m256i pairs = _mm256_maddubs_epi16(bytes, _mm256_set1_epi16(0x4001));  // v0 + 64 v1
        // A pair is at most 63 + 64 * 63 = 4095, so two of them fill exactly 24 bits and the top
        // byte of each 32-bit lane is zero.
        const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x10000001));  // p0 + 4096 p1
        const __m256i take3 = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                               0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        // Each half now holds 12 packed bytes in its first three 32-bit lanes; lanes 0-2 and 4-6
        // are moved together into 24 contiguous bytes.
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(fours, take3),
                                                           _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        // Stores of 16 and 8 bytes end exactly at out + 24, so the last group does not write past
        // the output.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm256_extracti128_si256(packed, 1));
    }
}

// Bits per packed r1: 44 buckets (0 to 43) need 6, 16 buckets need 4. A polynomial therefore packs
// to 192 or 128 bytes.
template <int32_t GAMMA2>
constexpr int w1_bits() {
    return (Q - 1) / (2 * GAMMA2) == 44 ? 6 : 4;
}

}  // namespace

KV_TARGET_AVX2 void poly_power2round_avx2(int32_t t1[N], int32_t t0[N], const int32_t t[N], const int32_t s2[N]) {
    for (int n = 0; n < N; n += 8) {
        const __m256i r = freeze(_mm256_add_epi32(load(t + n), load(s2 + n)));
        // Adding 2^(D-1) - 1 rather than 2^(D-1) sends ties down, so t0 lies in (-4096, 4096]: r =
        // 4096 gives (0, 4096), r = 4097 gives (1, -4095).
        const __m256i r1 = _mm256_srai_epi32(_mm256_add_epi32(r, splat((1 << (D - 1)) - 1)), D);
        store(t1 + n, r1);
        store(t0 + n, _mm256_sub_epi32(r, _mm256_slli_epi32(r1, D)));
    }
}

template <int32_t GAMMA2>
KV_TARGET_AVX2 void poly_highbits_avx2(uint8_t *out, int32_t w[N]) {
    constexpr int BITS = w1_bits<GAMMA2>();
    for (int i = 0; i < N; i += 32, out += 4 * BITS) {
        __m256i r1[4];
        for (int j = 0; j < 4; j++) {
            const __m256i r = caddq(load(w + i + 8 * j));  // freeze, as |w_i| < q
            // w is updated in place to its representatives in [0, q), besides producing the packed
            // high bits.
            store(w + i + 8 * j, r);
            r1[j] = high<GAMMA2>(r);
        }
        pack32<BITS>(out, r1);
    }
}

KV_TARGET_AVX2 uint32_t poly_exceeds_avx2(const int32_t v[N], int32_t bound) {
    __m256i bad = _mm256_setzero_si256();
    for (int i = 0; i < N; i += 8) bad = _mm256_or_si256(bad, reaches(load(v + i), bound));
    return any_lane(bad);
}

// The sum is not reduced mod q, so the bound is tested on the integer y + cs1 with cs1 centred;
// cs1 must lie in (-q, q). z is written in full even when the bound is reached, and only the
// return value tells.
KV_TARGET_AVX2 uint32_t poly_add_centred_avx2(int32_t z[N], const int32_t y[N], const int32_t cs1[N],
                                              int32_t bound) {
    __m256i bad = _mm256_setzero_si256();
    for (int i = 0; i < N; i += 8) {
        const __m256i v = _mm256_add_epi32(load(y + i), centre(caddq(load(cs1 + i))));
        store(z + i, v);
        bad = _mm256_or_si256(bad, reaches(v, bound));
    }
    return any_lane(bad);
}

template <int32_t GAMMA2>
KV_TARGET_AVX2 uint32_t poly_lowbits_avx2(int32_t w[N], const int32_t cs2[N], int32_t bound) {
    __m256i bad = _mm256_setzero_si256();
    for (int i = 0; i < N; i += 8) {
        const __m256i r = freeze(_mm256_sub_epi32(load(w + i), load(cs2 + i)));
        // w keeps the difference in [0, q), the range poly_make_hint_avx2 relies on when it reads
        // w without reducing it.
        store(w + i, r);
        bad = _mm256_or_si256(bad, reaches(low<GAMMA2>(r, high<GAMMA2>(r)), bound));
    }
    return any_lane(bad);
}

// Replaces w by the hint bits and adds their number to *ones, which the caller must have
// initialised and can carry across polynomials. The return value is nonzero-mask style, for a
// centred ct0 coefficient of size GAMMA2 or more.
template <int32_t GAMMA2>
KV_TARGET_AVX2 uint32_t poly_make_hint_avx2(int32_t w[N], const int32_t ct0[N], uint32_t *ones) {
    __m256i bad = _mm256_setzero_si256(), count = _mm256_setzero_si256();
    const __m256i one = splat(1);
    for (int i = 0; i < N; i += 8) {
        const __m256i t = centre(caddq(load(ct0 + i)));
        const __m256i r = load(w + i);
        // r + t can be negative or exceed q, so it is frozen before high, which accepts only [0,
        // q).
        const __m256i same = _mm256_cmpeq_epi32(high<GAMMA2>(r), high<GAMMA2>(freeze(_mm256_add_epi32(r, t))));
        const __m256i h = _mm256_andnot_si256(same, one);
        store(w + i, h);
        count = _mm256_add_epi32(count, h);
        bad = _mm256_or_si256(bad, reaches(t, GAMMA2));
    }
    // Sums the eight lane counters by halving: 8 to 4, to 2, to 1. Each counter is at most 32, one
    // per loop step.
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(count), _mm256_extracti128_si256(count, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    *ones += static_cast<uint32_t>(_mm_cvtsi128_si32(s));
    return any_lane(bad);
}

template <int32_t GAMMA2>
KV_TARGET_AVX2 void poly_use_hint_avx2(uint8_t *out, const int32_t w[N], const int32_t h[N]) {
    constexpr int BITS = w1_bits<GAMMA2>();
    constexpr int32_t M = (Q - 1) / (2 * GAMMA2);
    for (int i = 0; i < N; i += 32, out += 4 * BITS) {
        __m256i v[4];
        for (int j = 0; j < 4; j++) {
            const __m256i r = caddq(load(w + i + 8 * j));  // freeze, as |w_i| < q
            const __m256i r1 = high<GAMMA2>(r), r0 = low<GAMMA2>(r, r1);
            // delta = h ? (r0 > 0 ? 1 : -1) : 0
            const __m256i hint = _mm256_sub_epi32(_mm256_setzero_si256(), load(h + i + 8 * j));
            // r0 = 0 counts as not positive, so a set hint then steps down. The hint inputs must
            // be 0 or 1, as negating them has to give an empty or a full mask.
            const __m256i up = _mm256_cmpgt_epi32(r0, _mm256_setzero_si256());
            const __m256i delta = _mm256_and_si256(hint, _mm256_or_si256(_mm256_and_si256(up, splat(1)),
                                                                         _mm256_andnot_si256(up, splat(-1))));
            __m256i u = _mm256_add_epi32(r1, delta);
            if constexpr (M == 16) {
                // The mask wraps both ends: -1 becomes 15 and 16 becomes 0.
                u = _mm256_and_si256(u, splat(15));
            } else {
                // 44 is no power of two, so each end is corrected separately: -1 becomes 43 here,
                // and 44 becomes 0 on the next line.
                u = _mm256_add_epi32(u, _mm256_and_si256(_mm256_srai_epi32(u, 31), splat(M)));
                u = _mm256_sub_epi32(u, _mm256_and_si256(_mm256_cmpgt_epi32(u, splat(M - 1)), splat(M)));
            }
            v[j] = u;
        }
        pack32<BITS>(out, v);
    }
}

// The templates are defined only in this source file, so each parameter set's GAMMA2 must be
// instantiated here for other files to link against it.
#define KV_MLDSA_ROUNDING_AVX2(G2)                                                             \
    template void poly_highbits_avx2<G2>(uint8_t *, int32_t *);                            \
    template uint32_t poly_lowbits_avx2<G2>(int32_t *, const int32_t *, int32_t);          \
    template uint32_t poly_make_hint_avx2<G2>(int32_t *, const int32_t *, uint32_t *);     \
    template void poly_use_hint_avx2<G2>(uint8_t *, const int32_t *, const int32_t *);
KV_MLDSA_ROUNDING_AVX2((Q - 1) / 88)
KV_MLDSA_ROUNDING_AVX2((Q - 1) / 32)

}  // namespace kv::mldsa
#endif
