// SHA-512 compression (FIPS 180-4 section 6.4.2) for x86-64 with AVX2 and
// BMI2: the message schedule in vector registers, the rounds in scalar code
// with rorx for the rotations and andn for Ch.
//
// Blocks go in pairs: one vector register holds two schedule words of each
// block (the first block in the low 128-bit lane, the second in the high
// lane), so one step of the schedule gives four words; W + K goes to a
// buffer on the stack, from where the rounds read it, and is wiped at the
// end. The schedule of a pair runs interleaved with the rounds of its first
// block, sixteen words ahead; the rounds of the second block read their words
// ready-made.
//
// Two forms of the same computation:
//  - with GCC and Clang, whole pairs go through inline assembly written by
//    gen_compress_avx2.py (compress_avx2_asm.inc, where the shape is
//    described): the register allocation and the order of the instructions
//    fixed there, the next pair loaded during the second block's rounds
//    (the compilers' own schedules of this code ran about 7 % slower);
//  - the intrinsics form below, for an odd last block and for compilers
//    without GNU inline assembly (MSVC).
#include "components/sha2/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <cstring>

#include "common/secure_zero.h"
#include "components/sha2/compress.h"

#if KV_HAVE_GNU_ASM
#define KV_SHA512_ASM 1
#include "components/sha2/native/x86_64/compress_avx2_asm.inc"
#else
#define KV_SHA512_ASM 0
#endif

namespace kv::sha2 {
namespace {

KV_TARGET_AVX2 inline uint64_t rotr(uint64_t x, unsigned n) { return (x >> n) | (x << (64 - n)); }

// sigma0(x) = ROTR^1(x) ^ ROTR^8(x) ^ SHR^7(x) on each 64-bit lane, the
// rotation by 8 as a byte shuffle.
KV_TARGET_AVX2 inline __m256i sigma0(__m256i x, __m256i rot8) {
    const __m256i t = _mm256_xor_si256(_mm256_srli_epi64(x, 1), _mm256_slli_epi64(x, 63));
    return _mm256_xor_si256(_mm256_xor_si256(t, _mm256_srli_epi64(x, 7)), _mm256_shuffle_epi8(x, rot8));
}

// sigma1(x) = ROTR^19(x) ^ ROTR^61(x) ^ SHR^6(x) on each 64-bit lane.
KV_TARGET_AVX2 inline __m256i sigma1(__m256i x) {
    const __m256i t = _mm256_xor_si256(_mm256_srli_epi64(x, 19), _mm256_slli_epi64(x, 45));
    const __m256i u = _mm256_xor_si256(_mm256_srli_epi64(x, 61), _mm256_slli_epi64(x, 3));
    return _mm256_xor_si256(_mm256_xor_si256(t, u), _mm256_srli_epi64(x, 6));
}

// W + K for words t and t + 1 of both blocks, stored at wk[2 t].
KV_TARGET_AVX2 inline void store_wk(uint64_t *wk, __m256i x, int t) {
    const __m256i k = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kRound + t)));
    _mm256_store_si256(reinterpret_cast<__m256i *>(wk + 2 * t), _mm256_add_epi64(x, k));
}

// Words 0..15 of the block at p (first lane) and q (second lane), byte
// reversed: register j holds words 2j, 2j+1.
KV_TARGET_AVX2 inline __m256i load_words(const uint8_t *p, const uint8_t *q, int j) {
    const __m256i bswap = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    return _mm256_shuffle_epi8(
        _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * j))),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 16 * j)), 1),
        bswap);
}

}  // namespace

// The schedule window: x0..x7 hold words t - 16 .. t - 1 (two per register,
// both blocks), x0 the oldest. One step replaces x0 with words t, t + 1:
//   W[t] = sigma1(W[t-2]) + W[t-7] + sigma0(W[t-15]) + W[t-16]
// where W[t-15..t-14] and W[t-7..t-6] straddle two registers (alignr).
#define KV_SHA512_STEP(x0, x1, x4, x5, x7, t)                                                                 \
    do {                                                                                                       \
        x0 = _mm256_add_epi64(_mm256_add_epi64(x0, sigma0(_mm256_alignr_epi8(x1, x0, 8), rot8)),               \
                              _mm256_add_epi64(_mm256_alignr_epi8(x5, x4, 8), sigma1(x7)));                   \
        store_wk(wk, x0, t);                                                                                   \
    } while (0)

// One round; wkt = W[t] + K[t]. xn <- a ^ b, xo holds b ^ c, and
// Maj(a, b, c) = ((a ^ b) & (b ^ c)) ^ b.
#define KV_SHA512_ROUND(a, b, c, d, e, f, g, h, wkt, xn, xo)                                                  \
    do {                                                                                                       \
        h += (wkt) + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + ((e & f) ^ (~e & g));                         \
        xn = a ^ b;                                                                                            \
        d += h;                                                                                                \
        h += (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + ((xn & xo) ^ b);                                      \
    } while (0)

// Eight rounds t0 .. t0 + 7 of the block whose words sit at w[4 (t/2) + t % 2].
#define KV_SHA512_8ROUNDS(w, t0)                                                                              \
    KV_SHA512_ROUND(a, b, c, d, e, f, g, h, (w)[2 * (t0) + 0], x1, x0);                                        \
    KV_SHA512_ROUND(h, a, b, c, d, e, f, g, (w)[2 * (t0) + 1], x0, x1);                                        \
    KV_SHA512_ROUND(g, h, a, b, c, d, e, f, (w)[2 * (t0) + 4], x1, x0);                                        \
    KV_SHA512_ROUND(f, g, h, a, b, c, d, e, (w)[2 * (t0) + 5], x0, x1);                                        \
    KV_SHA512_ROUND(e, f, g, h, a, b, c, d, (w)[2 * (t0) + 8], x1, x0);                                        \
    KV_SHA512_ROUND(d, e, f, g, h, a, b, c, (w)[2 * (t0) + 9], x0, x1);                                        \
    KV_SHA512_ROUND(c, d, e, f, g, h, a, b, (w)[2 * (t0) + 12], x1, x0);                                       \
    KV_SHA512_ROUND(b, c, d, e, f, g, h, a, (w)[2 * (t0) + 13], x0, x1)

// The same eight rounds with four schedule steps for words t0 + 16 ..
// t0 + 23 of both blocks, one after every second round; sa..sh name the
// window registers from the oldest.
#define KV_SHA512_8ROUNDS_STEPS(t0, sa, sb, sc, sd, se, sf, sg, sh)                                           \
    KV_SHA512_ROUND(a, b, c, d, e, f, g, h, wk[2 * (t0) + 0], x1, x0);                                         \
    KV_SHA512_ROUND(h, a, b, c, d, e, f, g, wk[2 * (t0) + 1], x0, x1);                                         \
    KV_SHA512_STEP(sa, sb, se, sf, sh, (t0) + 16);                                                             \
    KV_SHA512_ROUND(g, h, a, b, c, d, e, f, wk[2 * (t0) + 4], x1, x0);                                         \
    KV_SHA512_ROUND(f, g, h, a, b, c, d, e, wk[2 * (t0) + 5], x0, x1);                                         \
    KV_SHA512_STEP(sb, sc, sf, sg, sa, (t0) + 18);                                                             \
    KV_SHA512_ROUND(e, f, g, h, a, b, c, d, wk[2 * (t0) + 8], x1, x0);                                         \
    KV_SHA512_ROUND(d, e, f, g, h, a, b, c, wk[2 * (t0) + 9], x0, x1);                                         \
    KV_SHA512_STEP(sc, sd, sg, sh, sb, (t0) + 20);                                                             \
    KV_SHA512_ROUND(c, d, e, f, g, h, a, b, wk[2 * (t0) + 12], x1, x0);                                        \
    KV_SHA512_ROUND(b, c, d, e, f, g, h, a, wk[2 * (t0) + 13], x0, x1);                                        \
    KV_SHA512_STEP(sd, se, sh, sa, sc, (t0) + 22)

// The intrinsics form: pairs as described above; an odd last block is
// paired with itself and its copy's rounds are skipped.
KV_TARGET_AVX2 void compress_avx2_intrinsics(uint64_t state[8], const uint8_t *in, size_t nblocks) {
    // wk[4 (t/2) + 2 j + t % 2] = W[t] + K[t] of block j of the pair.
    alignas(32) uint64_t wk[4 * 40];
    const __m256i rot8 = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8,  //
                                          1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8);
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    uint64_t x0, x1;
    while (nblocks != 0) {
        const bool pair = nblocks >= 2;
        const uint8_t *second = pair ? in + 128 : in;
        __m256i s0 = load_words(in, second, 0), s1 = load_words(in, second, 1);
        __m256i s2 = load_words(in, second, 2), s3 = load_words(in, second, 3);
        __m256i s4 = load_words(in, second, 4), s5 = load_words(in, second, 5);
        __m256i s6 = load_words(in, second, 6), s7 = load_words(in, second, 7);
        store_wk(wk, s0, 0);
        store_wk(wk, s1, 2);
        store_wk(wk, s2, 4);
        store_wk(wk, s3, 6);
        store_wk(wk, s4, 8);
        store_wk(wk, s5, 10);
        store_wk(wk, s6, 12);
        store_wk(wk, s7, 14);

        // First block: rounds 0..63 with the schedule of words 16..79, then
        // rounds 64..79.
        x0 = b ^ c;
        for (int t = 0; t < 64; t += 16) {
            KV_SHA512_8ROUNDS_STEPS(t, s0, s1, s2, s3, s4, s5, s6, s7);
            KV_SHA512_8ROUNDS_STEPS(t + 8, s4, s5, s6, s7, s0, s1, s2, s3);
        }
        KV_SHA512_8ROUNDS(wk, 64);
        KV_SHA512_8ROUNDS(wk, 72);
        a += state[0]; b += state[1]; c += state[2]; d += state[3];
        e += state[4]; f += state[5]; g += state[6]; h += state[7];
        state[0] = a; state[1] = b; state[2] = c; state[3] = d;
        state[4] = e; state[5] = f; state[6] = g; state[7] = h;
        if (!pair) break;

        // Second block, from the stored words.
        x0 = b ^ c;
        for (int t = 0; t < 80; t += 8) {
            KV_SHA512_8ROUNDS(wk + 2, t);
        }
        a += state[0]; b += state[1]; c += state[2]; d += state[3];
        e += state[4]; f += state[5]; g += state[6]; h += state[7];
        state[0] = a; state[1] = b; state[2] = c; state[3] = d;
        state[4] = e; state[5] = f; state[6] = g; state[7] = h;
        in += 256;
        nblocks -= 2;
    }
    secure_zero(wk, sizeof wk);
    _mm256_zeroall();
}

namespace {

#if KV_SHA512_ASM
// K[t], K[t+1] twice per 32 bytes (one entry per two words, both blocks).
struct KPairs {
    uint64_t k[40][4];
};
constexpr KPairs make_k_pairs() {
    KPairs r{};
    for (int s = 0; s < 40; s++) {
        r.k[s][0] = r.k[s][2] = kRound[2 * s];
        r.k[s][1] = r.k[s][3] = kRound[2 * s + 1];
    }
    return r;
}
alignas(32) constexpr KPairs kKPairs = make_k_pairs();
alignas(32) constexpr uint8_t kRot8[32] = {1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8,
                                           1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8};
alignas(32) constexpr uint8_t kByteSwap[32] = {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                               7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8};

// npairs >= 1 pairs of blocks at `in` through the template: the first pair is
// loaded here, the template loads each next one while it finishes the
// current.
KV_TARGET_AVX2 void compress_pairs_asm(uint64_t state[8], const uint8_t *in, size_t npairs) {
    // wk: W + K of the pair, then K[t], K[t+1] twice for t = 16..79 and for
    // t = 0..15 (so that one register walks both). win: the first pair's
    // words 0..15.
    alignas(32) uint64_t wk[4 * 40 + 4 * 32 + 4 * 8];
    alignas(32) uint64_t win[4 * 8];
    std::memcpy(wk + 4 * 40, kKPairs.k[8], sizeof kKPairs.k[8] * 32);
    std::memcpy(wk + 4 * 72, kKPairs.k[0], sizeof kKPairs.k[0] * 8);
    for (int j = 0; j < 8; j++) {
        const __m256i w = load_words(in, in + 128, j);
        _mm256_store_si256(reinterpret_cast<__m256i *>(win + 4 * j), w);
        _mm256_store_si256(reinterpret_cast<__m256i *>(wk + 4 * j),
                           _mm256_add_epi64(w, _mm256_load_si256(reinterpret_cast<const __m256i *>(kKPairs.k[j]))));
    }
    // The state on this frame, so that the template addresses it from the
    // stack or frame pointer like the other memory operands (a register
    // fewer).
    uint64_t st[8];
    for (int i = 0; i < 8; i++) st[i] = state[i];
    const uint8_t *next = in + 256;
    uint64_t a, b, c, d, e, f, g, h, x0, x1, t0, t1;
    uint64_t *p;
    __asm__ volatile(KV_SHA512_PAIRS_ASM
                     : [a] "=&r"(a), [b] "=&r"(b), [c] "=&r"(c), [d] "=&r"(d), [e] "=&r"(e), [f] "=&r"(f),
                       [g] "=&r"(g), [h] "=&r"(h), [x0] "=&r"(x0), [x1] "=&r"(x1), [t0] "=&r"(t0), [t1] "=&r"(t1),
                       [p] "=&r"(p), [next] "+m"(next), [n] "+m"(npairs), [st] "+m"(st), [wk] "+m"(wk)
                     : [win] "m"(win), [rot8] "m"(kRot8), [bswap] "m"(kByteSwap)
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                       "xmm11", "xmm12", "memory", "cc");
    for (int i = 0; i < 8; i++) state[i] = st[i];
    // The chaining value is secret where the message is (it completes the
    // hash), like the words.
    secure_zero(st, sizeof st);
    secure_zero(wk, sizeof wk);
    secure_zero(win, sizeof win);
    _mm256_zeroall();
}
#endif

}  // namespace

KV_TARGET_AVX2 void compress_avx2(uint64_t state[8], const uint8_t *in, size_t nblocks) {
#if KV_SHA512_ASM
    if (nblocks >= 2) {
        compress_pairs_asm(state, in, nblocks / 2);
        in += 256 * (nblocks / 2);
        nblocks &= 1;
    }
#endif
    if (nblocks != 0) compress_avx2_intrinsics(state, in, nblocks);
}

#undef KV_SHA512_STEP
#undef KV_SHA512_ROUND
#undef KV_SHA512_8ROUNDS
#undef KV_SHA512_8ROUNDS_STEPS

}  // namespace kv::sha2
#endif
