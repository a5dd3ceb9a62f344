// GF(2) products modulo x^n + 1 in AVX2 (twin of gf2_mul_acc_portable,
// components/hawk/poly2.h): the same accumulation of rotations of a, with the
// rotation by 64 j + s bits read as a window of a doubled copy of a (rotated
// by s bits), so each set bit of b adds nw / 4 unaligned registers into the
// accumulator. XOR is exact: the result equals the portable kernel's. The
// branches read only b (public); a (secret) only flows through XORs and
// shifts.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/secure_zero.h"

namespace kv::hawk {

KV_TARGET_AVX2 void gf2_mul_acc_avx2(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw) {
    // rr = a || a, rotated left by s bits as one 128 nw-bit value (which is
    // a rotated by s bits, twice): acc ^= a rot (64 j + s) is acc ^= rr[nw - j ..].
    alignas(32) uint64_t rr[32];
    const size_t nv = nw / 4, rv = 2 * nv;  // registers in acc, in rr
    for (size_t k = 0; k < nw; k++) rr[k] = rr[k + nw] = a[k];
    __m256i av[4];
    for (size_t q = 0; q < nv; q++) av[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(acc + 4 * q));
    const __m256i rot_words = _mm256_setr_epi32(6, 7, 0, 1, 2, 3, 4, 5);  // [w3, w0, w1, w2]
    for (unsigned s = 0; s < 64; s++) {
        for (size_t j = 0; j < nw; j++) {
            if (((b[j] >> s) & 1u) == 0) continue;  // b is public
            const uint64_t *src = rr + nw - j;
            for (size_t q = 0; q < nv; q++)
                av[q] = _mm256_xor_si256(av[q], _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 4 * q)));
        }
        // rr <- rr rotated left by one bit: word k takes the top bit of word k - 1.
        __m256i prev = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rr + 4 * (rv - 1))), rot_words);
        for (size_t q = 0; q < rv; q++) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rr + 4 * q));
            const __m256i pv = _mm256_permutevar8x32_epi32(v, rot_words);
            const __m256i below = _mm256_blend_epi32(pv, prev, 0x03);  // words 4q - 1 .. 4q + 2
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(rr + 4 * q),
                               _mm256_or_si256(_mm256_slli_epi64(v, 1), _mm256_srli_epi64(below, 63)));
            prev = pv;
        }
    }
    for (size_t q = 0; q < nv; q++) _mm256_storeu_si256(reinterpret_cast<__m256i *>(acc + 4 * q), av[q]);
    secure_zero(rr, sizeof rr);
    secure_zero(av, sizeof av);
}

}  // namespace kv::hawk
#endif
