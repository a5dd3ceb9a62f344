// w1 = f d1 - g d0 by 16-bit-prime transforms (see w1.h).
#include "components/hawk/w1.h"

#include "common/cpu.h"
#include "components/hawk/native/x86_64/kernels.h"
#include "components/hawk/ntt16.h"

namespace kv::hawk {
namespace {

void load8(int16_t *__restrict dst, const int8_t *__restrict src, size_t n) {
    for (size_t i = 0; i < n; i++) dst[i] = src[i];
}

// a <- f d1 - g d0 mod q (residues in (-q, q)); b, c, e: work areas.
void product_mod(const Q16 &m, unsigned logn, const int8_t *f, const int8_t *g, const int8_t *d0, const int8_t *d1,
                 int16_t *a, int16_t *b, int16_t *c, int16_t *e) {
    const size_t n = size_t{1} << logn;
    load8(a, f, n);
    load8(b, d1, n);
    load8(c, g, n);
    load8(e, d0, n);
    ntt16(a, logn, m);
    ntt16(b, logn, m);
    ntt16(c, logn, m);
    ntt16(e, logn, m);
    mul_sub16(a, b, c, e, n, m);
    intt16(a, logn, m);
}

// The representative of x (|x| < q) in [-(q - 1) / 2, (q - 1) / 2], without branches.
inline int32_t center(int32_t x, int32_t q) {
    const int32_t h = (q - 1) / 2;
    x += q & ((x + h) >> 31);  // x < -h
    x -= q & ((h - x) >> 31);  // x > h
    return x;
}

// R / q1 mod q2 (centered), so that the Montgomery product of (r2 - r1) and
// it is (r2 - r1) / q1 modulo q2.
constexpr int32_t crt_u() {
    int64_t inv = 1;  // 1 / 12289 mod 18433 (Fermat)
    for (int64_t e = 18433 - 2, base = 12289; e > 0; e >>= 1, base = base * base % 18433)
        if ((e & 1) != 0) inv = inv * base % 18433;
    const int64_t u = (inv << 16) % 18433;
    return static_cast<int32_t>(u > 18433 / 2 ? u - 18433 : u);
}

}  // namespace

const int16_t W1_CRT_U = static_cast<int16_t>(crt_u());

void w1_center_portable(const int16_t *r, size_t n, const Q16 &m, int32_t *w1) {
    for (size_t i = 0; i < n; i++) w1[i] = center(r[i], m.q);
}

void w1_crt_portable(const int16_t *r1, const int16_t *r2, size_t n, int32_t *w1) {
    const int32_t q1 = Q16_12289.q, q2 = Q16_18433.q;
    const uint32_t qinv2 = static_cast<uint16_t>(Q16_18433.qinv);
    for (size_t i = 0; i < n; i++) {
        const int32_t a = center(r1[i], q1);
        const int32_t d = center(center(r2[i], q2) - a, q2);
        const int32_t t = d * W1_CRT_U;
        const int32_t u = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(t) * qinv2));
        const int32_t k = center((t - u * q2) >> 16, q2);  // (r2 - r1) / q1 mod q2
        w1[i] = a + q1 * k;
    }
}

void w1_center(const int16_t *r, size_t n, const Q16 &m, int32_t *w1) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return w1_center_avx2(r, n, m, w1);
#endif
    w1_center_portable(r, n, m, w1);
}

void w1_crt(const int16_t *r1, const int16_t *r2, size_t n, int32_t *w1) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return w1_crt_avx2(r1, r2, n, w1);
#endif
    w1_crt_portable(r1, r2, n, w1);
}

void compute_w1(unsigned logn, const int8_t *f, const int8_t *g, const int8_t *d0, const int8_t *d1, int16_t *a,
                int16_t *b, int16_t *c, int32_t *w1) {
    const size_t n = size_t{1} << logn;
    int16_t *w_lo = reinterpret_cast<int16_t *>(w1), *w_hi = w_lo + n;  // w1's 4n bytes as two work areas
    if (logn == 9) {
        product_mod(Q16_25601, logn, f, g, d0, d1, a, b, c, w_lo);
        w1_center(a, n, Q16_25601, w1);
        return;
    }
    product_mod(Q16_12289, logn, f, g, d0, d1, a, b, c, w_lo);
    product_mod(Q16_18433, logn, f, g, d0, d1, b, c, w_lo, w_hi);
    w1_crt(a, b, n, w1);
}

}  // namespace kv::hawk
