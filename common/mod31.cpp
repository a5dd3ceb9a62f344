// Twiddle tables, NTT and pointwise products modulo a 31-bit prime: the
// portable twins and the dispatchers that choose between them and the AVX2
// twins (common/native/x86_64/kernels.h).
#include "common/mod31.h"

#include "common/cpu.h"
#include "common/native/x86_64/kernels.h"

namespace kv::mod31 {

// Fills twiddle tables in bit-reversed order and runs the transforms that consume them. The
// forward transform takes coefficients in natural order and leaves its slots bit-reversed; the
// inverse starts from that order, so neither needs a separate permutation. Pointwise products
// belong between the two. The caller must pass the table that matches both the prime and the
// direction.
void make_twiddles(uint32_t *t, unsigned L, uint32_t root, const Prime &m) {
    const size_t n = size_t{1} << L;
    // Both factors carry R, so each mmul below cancels one R and x stays in Montgomery form.
    const uint32_t rm = mmul(root, m.r2, m);
    uint32_t x = m.one;
    size_t r = 0;  // rev(k), advanced by a reversed increment
    for (size_t k = 0; k < n; k++) {
        t[r] = x;
        x = mmul(x, rm, m);
        // Carries from the top bit down: for n = 8, r runs 0, 4, 2, 6, 1, 5, 3, 7. After the last
        // entry, bit reaches 0 and r falls back to 0.
        size_t bit = n >> 1;
        while (bit != 0 && (r & bit) != 0) {
            r ^= bit;
            bit >>= 1;
        }
        r |= bit;
    }
}

void ntt_portable(uint32_t *a, unsigned logn, const uint32_t *gm, const Prime &m) {
    const size_t n = size_t{1} << logn;
    const uint32_t p = m.p;
    size_t t = n;
    for (size_t groups = 1; groups < n; groups <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            // A layer reads entries groups to 2 groups - 1: for n = 8 these are gm[1], then
            // gm[2..3], then gm[4..7]. Entry 0 is never read.
            const uint32_t s = gm[groups + i];
            for (size_t j = j1; j < j1 + ht; j++) {
                const uint32_t u = a[j];
                const uint32_t v = mmul(a[j + ht], s, m);
                a[j] = add(u, v, p);
                a[j + ht] = sub(u, v, p);
            }
        }
        t = ht;
    }
}

void intt_portable(uint32_t *a, unsigned logn, const uint32_t *igm, const Prime &m) {
    const size_t n = size_t{1} << logn;
    const uint32_t p = m.p;
    size_t t = 1;
    for (size_t groups = n; groups > 1; groups >>= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const uint32_t s = igm[hm + i];
            for (size_t j = j1; j < j1 + t; j++) {
                // Both inputs are read before a[j] is overwritten. Undoing u = x + s y, v = x - s
                // y this way yields 2x and 2y, so logn layers leave the factor 2^logn.
                const uint32_t u = a[j], v = a[j + t];
                a[j] = add(u, v, p);
                a[j + t] = mmul(sub(u, v, p), s, m);
            }
        }
        t = dt;
    }
}

void mul_pointwise_portable(uint32_t *a, const uint32_t *b, size_t count, const Prime &m) {
    for (size_t i = 0; i < count; i++) a[i] = mmul(a[i], b[i], m);
}

void mul_scalar_portable(uint32_t *a, uint32_t b, size_t count, const Prime &m) {
    for (size_t i = 0; i < count; i++) a[i] = mmul(a[i], b, m);
}

// The AVX2 transforms work on two registers (16 residues) at a time.
void ntt(uint32_t *a, unsigned logn, const uint32_t *gm, const Prime &m) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 4 && cpu::use_avx2()) return ntt_avx2(a, logn, gm, m);
#endif
    ntt_portable(a, logn, gm, m);
}

void intt(uint32_t *a, unsigned logn, const uint32_t *igm, const Prime &m) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 4 && cpu::use_avx2()) return intt_avx2(a, logn, igm, m);
#endif
    intt_portable(a, logn, igm, m);
}

void mul_pointwise(uint32_t *a, const uint32_t *b, size_t count, const Prime &m) {
#if KV_HAVE_AVX2_KERNELS
    // No size test here: the AVX2 twin accepts any count.
    if (cpu::use_avx2()) return mul_pointwise_avx2(a, b, count, m);
#endif
    mul_pointwise_portable(a, b, count, m);
}

void mul_scalar(uint32_t *a, uint32_t b, size_t count, const Prime &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return mul_scalar_avx2(a, b, count, m);
#endif
    mul_scalar_portable(a, b, count, m);
}

}  // namespace kv::mod31
