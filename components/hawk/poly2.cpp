// Multiplication of bit-packed polynomials modulo x^n + 1 = x^n - 1 over
// GF(2), by accumulating rotations of one factor (HAWK signing, t = B h mod 2).
#include "components/hawk/poly2.h"

#include <bit>
#include <cstring>

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/hawk/native/x86_64/kernels.h"

namespace kv::hawk {

void gf2_mul_acc_portable(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw) {
    // ra = a rotated by s bits; a rotation by 64 j + s bits is ra shifted by j
    // words, so bit 64 j + s of b adds ra into acc at word offset j.
    uint64_t ra[16];
    for (size_t k = 0; k < nw; k++) ra[k] = a[k];
    for (unsigned s = 0; s < 64; s++) {
        for (size_t j = 0; j < nw; j++) {
            if (((b[j] >> s) & 1u) == 0) continue;  // b is public
            for (size_t k = 0; k + j < nw; k++) acc[k + j] ^= ra[k];
            for (size_t k = nw - j; k < nw; k++) acc[k + j - nw] ^= ra[k];
        }
        const uint64_t top = ra[nw - 1] >> 63;
        for (size_t k = nw - 1; k > 0; k--) ra[k] = (ra[k] << 1) | (ra[k - 1] >> 63);
        ra[0] = (ra[0] << 1) | top;
    }
    secure_zero(ra, sizeof ra);
}

void gf2_mul_acc(uint64_t *acc, const uint64_t *a, const uint64_t *b, size_t nw) {
#if KV_HAVE_AVX2_KERNELS
    if ((nw == 8 || nw == 16) && cpu::use_avx2()) return gf2_mul_acc_avx2(acc, a, b, nw);
#endif
    gf2_mul_acc_portable(acc, a, b, nw);
}

void gf2_mul2_acc_portable(uint64_t *acc, const uint64_t *a1, const uint64_t *b1, const uint64_t *a2,
                           const uint64_t *b2, size_t nw) {
    gf2_mul_acc_portable(acc, a1, b1, nw);
    gf2_mul_acc_portable(acc, a2, b2, nw);
}

void gf2_mul2_acc(uint64_t *acc, const uint64_t *a1, const uint64_t *b1, const uint64_t *a2, const uint64_t *b2,
                  size_t nw) {
#if KV_HAVE_AVX2_KERNELS
    if ((nw == 8 || nw == 16) && cpu::use_avx2()) return gf2_mul2_acc_avx2(acc, a1, b1, a2, b2, nw);
#endif
    gf2_mul2_acc_portable(acc, a1, b1, a2, b2, nw);
}

void gf2_pack8(uint64_t *out, const int8_t *a, size_t n) {
    for (size_t w = 0; w < n / 64; w++) {
        uint64_t v = 0;
        for (unsigned q = 0; q < 8; q++) {
            // The low bits of eight bytes: multiplying by sum_k 2^(56 - 7k)
            // moves bit 8k to bit 56 + k without carries.
            uint64_t x = 0;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&x, a + 64 * w + 8 * q, 8);
            } else {
                for (unsigned i = 0; i < 8; i++) x |= uint64_t{static_cast<uint8_t>(a[64 * w + 8 * q + i])} << (8 * i);
            }
            v |= (((x & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56) << (8 * q);
        }
        out[w] = v;
    }
}

void gf2_load(uint64_t *out, const uint8_t *bytes, size_t n) {
    for (size_t w = 0; w < n / 64; w++) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; i--) v = (v << 8) | bytes[8 * w + i];
        out[w] = v;
    }
}

void gf2_store(uint8_t *bytes, const uint64_t *in, size_t n) {
    for (size_t w = 0; w < n / 64; w++)
        for (unsigned i = 0; i < 8; i++) bytes[8 * w + i] = static_cast<uint8_t>(in[w] >> (8 * i));
}

}  // namespace kv::hawk
