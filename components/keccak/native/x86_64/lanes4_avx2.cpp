// Output of the four interleaved Keccak states (State4) in AVX2: four lanes
// of the four states are one 4 x 4 transposition of 64-bit words (two
// unpacks and a 128-bit permute per output), so each stream's bytes leave as
// whole 32-byte stores. Twin of store_lanes4_portable (keccak4.cpp).
#include "components/keccak/keccak4.h"
#include "components/keccak/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <cstring>

namespace kv::keccak {

KV_TARGET_AVX2 void store_lanes4_avx2(const State4 &s, uint8_t *const out[4], size_t off, unsigned n) {
    unsigned i = 0;
    for (; i + 4 <= n; i += 4) {
        // r[j] holds lane i + j of the four states.
        const __m256i r0 = _mm256_load_si256(reinterpret_cast<const __m256i *>(s.lane[i]));
        const __m256i r1 = _mm256_load_si256(reinterpret_cast<const __m256i *>(s.lane[i + 1]));
        const __m256i r2 = _mm256_load_si256(reinterpret_cast<const __m256i *>(s.lane[i + 2]));
        const __m256i r3 = _mm256_load_si256(reinterpret_cast<const __m256i *>(s.lane[i + 3]));
        const __m256i t0 = _mm256_unpacklo_epi64(r0, r1);  // states 0 and 2 of lanes i, i + 1
        const __m256i t1 = _mm256_unpackhi_epi64(r0, r1);  // states 1 and 3 of lanes i, i + 1
        const __m256i t2 = _mm256_unpacklo_epi64(r2, r3);  // states 0 and 2 of lanes i + 2, i + 3
        const __m256i t3 = _mm256_unpackhi_epi64(r2, r3);  // states 1 and 3 of lanes i + 2, i + 3
        const size_t at = off + 8 * size_t{i};
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out[0] + at), _mm256_permute2x128_si256(t0, t2, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out[1] + at), _mm256_permute2x128_si256(t1, t3, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out[2] + at), _mm256_permute2x128_si256(t0, t2, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out[3] + at), _mm256_permute2x128_si256(t1, t3, 0x31));
    }
    // x86-64 is little-endian: a lane's bytes are its memory image.
    for (; i < n; i++)
        for (int k = 0; k < 4; k++) std::memcpy(out[k] + off + 8 * size_t{i}, &s.lane[i][k], 8);
}

}  // namespace kv::keccak
#endif
