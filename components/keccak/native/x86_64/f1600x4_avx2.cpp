// Four Keccak-f[1600] permutations in AVX2 (FIPS 202 section 3.3): lane i of
// the four states shares one 256-bit register, so every step mapping (theta,
// rho, pi, chi, iota) runs on the four states at once. Twin of
// f1600x4_portable.
#include "components/keccak/keccak4.h"
#include "components/keccak/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/secure_zero.h"
#include "components/keccak/round_constants.h"

namespace kv::keccak {
namespace {

template <int N>
KV_TARGET_AVX2 inline __m256i rol(__m256i x) {
    if constexpr (N == 0) {
        return x;
    } else if constexpr (N == 8) {
        // A byte rotation is one shuffle.
        const __m256i r8 = _mm256_setr_epi8(7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14,  //
                                            7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14);
        return _mm256_shuffle_epi8(x, r8);
    } else if constexpr (N == 56) {
        const __m256i r56 = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8,  //
                                             1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8);
        return _mm256_shuffle_epi8(x, r56);
    } else {
        return _mm256_or_si256(_mm256_slli_epi64(x, N), _mm256_srli_epi64(x, 64 - N));
    }
}

// chi on one row: a ^ (~b & c).
KV_TARGET_AVX2 inline __m256i chi(__m256i a, __m256i b, __m256i c) {
    return _mm256_xor_si256(a, _mm256_andnot_si256(b, c));
}

KV_TARGET_AVX2 inline __m256i x5(__m256i a, __m256i b, __m256i c, __m256i d, __m256i e) {
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d)), e);
}

}  // namespace

KV_TARGET_AVX2 void f1600x4_avx2(State4 &s) {
    __m256i a[25];
    for (int i = 0; i < 25; i++) a[i] = _mm256_load_si256(reinterpret_cast<const __m256i *>(s.lane[i]));
    for (int r = 0; r < 24; r++) {
        // theta
        const __m256i c0 = x5(a[0], a[5], a[10], a[15], a[20]);
        const __m256i c1 = x5(a[1], a[6], a[11], a[16], a[21]);
        const __m256i c2 = x5(a[2], a[7], a[12], a[17], a[22]);
        const __m256i c3 = x5(a[3], a[8], a[13], a[18], a[23]);
        const __m256i c4 = x5(a[4], a[9], a[14], a[19], a[24]);
        const __m256i d0 = _mm256_xor_si256(c4, rol<1>(c1));
        const __m256i d1 = _mm256_xor_si256(c0, rol<1>(c2));
        const __m256i d2 = _mm256_xor_si256(c1, rol<1>(c3));
        const __m256i d3 = _mm256_xor_si256(c2, rol<1>(c4));
        const __m256i d4 = _mm256_xor_si256(c3, rol<1>(c0));
        // rho and pi: B[y, 2x+3y] = rol(A[x, y], r[x, y])
        const __m256i b00 = _mm256_xor_si256(a[0], d0);
        const __m256i b10 = rol<1>(_mm256_xor_si256(a[1], d1));
        const __m256i b20 = rol<62>(_mm256_xor_si256(a[2], d2));
        const __m256i b05 = rol<28>(_mm256_xor_si256(a[3], d3));
        const __m256i b15 = rol<27>(_mm256_xor_si256(a[4], d4));
        const __m256i b16 = rol<36>(_mm256_xor_si256(a[5], d0));
        const __m256i b01 = rol<44>(_mm256_xor_si256(a[6], d1));
        const __m256i b11 = rol<6>(_mm256_xor_si256(a[7], d2));
        const __m256i b21 = rol<55>(_mm256_xor_si256(a[8], d3));
        const __m256i b06 = rol<20>(_mm256_xor_si256(a[9], d4));
        const __m256i b07 = rol<3>(_mm256_xor_si256(a[10], d0));
        const __m256i b17 = rol<10>(_mm256_xor_si256(a[11], d1));
        const __m256i b02 = rol<43>(_mm256_xor_si256(a[12], d2));
        const __m256i b12 = rol<25>(_mm256_xor_si256(a[13], d3));
        const __m256i b22 = rol<39>(_mm256_xor_si256(a[14], d4));
        const __m256i b23 = rol<41>(_mm256_xor_si256(a[15], d0));
        const __m256i b08 = rol<45>(_mm256_xor_si256(a[16], d1));
        const __m256i b18 = rol<15>(_mm256_xor_si256(a[17], d2));
        const __m256i b03 = rol<21>(_mm256_xor_si256(a[18], d3));
        const __m256i b13 = rol<8>(_mm256_xor_si256(a[19], d4));
        const __m256i b14 = rol<18>(_mm256_xor_si256(a[20], d0));
        const __m256i b24 = rol<2>(_mm256_xor_si256(a[21], d1));
        const __m256i b09 = rol<61>(_mm256_xor_si256(a[22], d2));
        const __m256i b19 = rol<56>(_mm256_xor_si256(a[23], d3));
        const __m256i b04 = rol<14>(_mm256_xor_si256(a[24], d4));
        // chi and iota
        a[0] = _mm256_xor_si256(chi(b00, b01, b02), _mm256_set1_epi64x(static_cast<long long>(kRoundConstants[r])));
        a[1] = chi(b01, b02, b03);
        a[2] = chi(b02, b03, b04);
        a[3] = chi(b03, b04, b00);
        a[4] = chi(b04, b00, b01);
        a[5] = chi(b05, b06, b07);
        a[6] = chi(b06, b07, b08);
        a[7] = chi(b07, b08, b09);
        a[8] = chi(b08, b09, b05);
        a[9] = chi(b09, b05, b06);
        a[10] = chi(b10, b11, b12);
        a[11] = chi(b11, b12, b13);
        a[12] = chi(b12, b13, b14);
        a[13] = chi(b13, b14, b10);
        a[14] = chi(b14, b10, b11);
        a[15] = chi(b15, b16, b17);
        a[16] = chi(b16, b17, b18);
        a[17] = chi(b17, b18, b19);
        a[18] = chi(b18, b19, b15);
        a[19] = chi(b19, b15, b16);
        a[20] = chi(b20, b21, b22);
        a[21] = chi(b21, b22, b23);
        a[22] = chi(b22, b23, b24);
        a[23] = chi(b23, b24, b20);
        a[24] = chi(b24, b20, b21);
    }
    for (int i = 0; i < 25; i++) _mm256_store_si256(reinterpret_cast<__m256i *>(s.lane[i]), a[i]);
    // a[] may hold a secret state: clear the copy.
    secure_zero(a, sizeof a);
}

}  // namespace kv::keccak
#endif
