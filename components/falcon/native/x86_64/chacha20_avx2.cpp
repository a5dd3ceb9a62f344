// The ChaCha20 block function for AVX2 (twin of chacha20_blocks_portable,
// components/falcon/native/x86_64/kernels.h; RFC 8439 section 2.3): the
// eight blocks of a refill side by side, one block per 32-bit lane, each
// state word in a register; rotations by 16 and 8 as byte shuffles, by 12
// and 7 as two shifts. The lanes are transposed in registers and written
// out block by block. Same keystream.
#include "components/falcon/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>


namespace kv::falcon {
namespace {

static_assert(CHACHA_LANES == 8, "one block per 32-bit lane of a 256-bit register");

constexpr uint32_t SIGMA[4] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};

KV_TARGET_AVX2 KV_ALWAYS_INLINE __m256i rotl(__m256i v, int k) {
    return _mm256_or_si256(_mm256_slli_epi32(v, k), _mm256_srli_epi32(v, 32 - k));
}

KV_TARGET_AVX2 KV_ALWAYS_INLINE void qr(__m256i &a, __m256i &b, __m256i &c, __m256i &d, __m256i r16, __m256i r8) {
    a = _mm256_add_epi32(a, b);
    d = _mm256_shuffle_epi8(_mm256_xor_si256(d, a), r16);
    c = _mm256_add_epi32(c, d);
    b = rotl(_mm256_xor_si256(b, c), 12);
    a = _mm256_add_epi32(a, b);
    d = _mm256_shuffle_epi8(_mm256_xor_si256(d, a), r8);
    c = _mm256_add_epi32(c, d);
    b = rotl(_mm256_xor_si256(b, c), 7);
}

// a0..a7 (a_w holds word w of eight blocks) as eight rows: the row for
// block l holds its words 0..7 and ends in a_l.
KV_TARGET_AVX2 KV_ALWAYS_INLINE void transpose8(__m256i &a0, __m256i &a1, __m256i &a2, __m256i &a3, __m256i &a4,
                                                __m256i &a5, __m256i &a6, __m256i &a7) {
    const __m256i t0 = _mm256_unpacklo_epi32(a0, a1), t1 = _mm256_unpackhi_epi32(a0, a1);
    const __m256i t2 = _mm256_unpacklo_epi32(a2, a3), t3 = _mm256_unpackhi_epi32(a2, a3);
    const __m256i t4 = _mm256_unpacklo_epi32(a4, a5), t5 = _mm256_unpackhi_epi32(a4, a5);
    const __m256i t6 = _mm256_unpacklo_epi32(a6, a7), t7 = _mm256_unpackhi_epi32(a6, a7);
    // u_k (k < 4) holds words 0..3 of blocks k and k + 4, u_(k+4) words 4..7.
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    a0 = _mm256_permute2x128_si256(u0, u4, 0x20);
    a4 = _mm256_permute2x128_si256(u0, u4, 0x31);
    a1 = _mm256_permute2x128_si256(u1, u5, 0x20);
    a5 = _mm256_permute2x128_si256(u1, u5, 0x31);
    a2 = _mm256_permute2x128_si256(u2, u6, 0x20);
    a6 = _mm256_permute2x128_si256(u2, u6, 0x31);
    a3 = _mm256_permute2x128_si256(u3, u7, 0x20);
    a7 = _mm256_permute2x128_si256(u3, u7, 0x31);
}

}  // namespace

// The state stays in registers and what the compiler spills (the frame is
// wiped by the dispatcher); the output goes to the caller's buffer.
KV_TARGET_AVX2 void chacha20_blocks_avx2(uint8_t out[64 * CHACHA_LANES], const uint32_t key[8],
                                         const uint32_t nonce[3], uint32_t counter) {
    const __m256i r16 = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13,  //
                                         2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
    const __m256i r8 = _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14,  //
                                        3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14);
    auto word = [&](int w) KV_TARGET_AVX2 {
        const uint32_t v = w < 4 ? SIGMA[w] : w < 12 ? key[w - 4] : nonce[w - 13];
        return _mm256_set1_epi32(static_cast<int>(v));
    };
    const __m256i ctr =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(counter)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i x[16];
    for (int w = 0; w < 16; w++) x[w] = w == 12 ? ctr : word(w);
    // Unrolled, so that x is sixteen registers (and a few spills) rather
    // than an array in memory.
#if defined(__GNUC__)
#pragma GCC unroll 10
#endif
    for (int round = 0; round < 10; round++) {
        qr(x[0], x[4], x[8], x[12], r16, r8);
        qr(x[1], x[5], x[9], x[13], r16, r8);
        qr(x[2], x[6], x[10], x[14], r16, r8);
        qr(x[3], x[7], x[11], x[15], r16, r8);
        qr(x[0], x[5], x[10], x[15], r16, r8);
        qr(x[1], x[6], x[11], x[12], r16, r8);
        qr(x[2], x[7], x[8], x[13], r16, r8);
        qr(x[3], x[4], x[9], x[14], r16, r8);
    }
    for (int w = 0; w < 16; w++) x[w] = _mm256_add_epi32(x[w], w == 12 ? ctr : word(w));
    // Block l: words 0..7 from the first transposed half, 8..15 from the
    // second, little-endian (the processor's order).
    transpose8(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
    transpose8(x[8], x[9], x[10], x[11], x[12], x[13], x[14], x[15]);
    for (size_t l = 0; l < 8; l++) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 64 * l), x[l]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 64 * l + 32), x[l + 8]);
    }
}

}  // namespace kv::falcon
#endif
