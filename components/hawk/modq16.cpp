// Arithmetic and NTT modulo q = 61441 (components/hawk/modq16.h): twiddle
// tables computed at compile time, the portable kernels and the entry points
// that choose between them and their AVX2 twins.
#include "components/hawk/modq16.h"

#include "common/cpu.h"
#include "components/hawk/native/x86_64/modq16_kernels.h"

namespace kv::hawk::q16 {
namespace {

constexpr uint32_t pow_q(uint64_t b, uint64_t e) {
    uint64_t r = 1;
    b %= Q;
    while (e != 0) {
        if ((e & 1) != 0) r = r * b % Q;
        b = b * b % Q;
        e >>= 1;
    }
    return static_cast<uint32_t>(r);
}

constexpr unsigned rev10(unsigned k) {
    unsigned r = 0;
    for (int i = 0; i < 10; i++) r |= ((k >> i) & 1u) << (9 - i);
    return r;
}

constexpr uint32_t R_MOD_Q = (uint64_t{1} << 16) % Q;
// 11 is the least quadratic non-residue modulo q.
constexpr uint32_t ZETA = pow_q(11, (Q - 1) / 2048);
static_assert(pow_q(ZETA, 1024) == Q - 1, "zeta is a primitive 2048-th root of unity");

constexpr Tables make_tables() {
    Tables t{};
    for (unsigned k = 0; k < 1024; k++) {
        const unsigned e = rev10(k);
        t.gm[k] = static_cast<uint16_t>(uint64_t{pow_q(ZETA, e)} * R_MOD_Q % Q);
        t.igm[k] = static_cast<uint16_t>(uint64_t{pow_q(ZETA, 2048 - e)} * R_MOD_Q % Q);
        t.gmq[k] = static_cast<uint16_t>(t.gm[k] * QINV);
        t.igmq[k] = static_cast<uint16_t>(t.igm[k] * QINV);
    }
    for (unsigned logn = 0; logn <= 10; logn++) {
        const uint64_t inv_n = pow_q(uint64_t{1} << logn, Q - 2);
        t.scale[logn] = static_cast<uint16_t>(inv_n * R_MOD_Q % Q * R_MOD_Q % Q);
    }
    return t;
}

}  // namespace

constexpr Tables TABLES_VALUE = make_tables();
const Tables TABLES = TABLES_VALUE;

void ntt_portable(uint16_t *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    size_t t = n;
    for (size_t groups = 1; groups < n; groups <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const uint32_t s = TABLES.gm[groups + i];
            for (size_t j = j1; j < j1 + ht; j++) {
                const uint32_t u = a[j];
                const uint32_t v = mmul(a[j + ht], s);
                a[j] = static_cast<uint16_t>(add(u, v));
                a[j + ht] = static_cast<uint16_t>(sub(u, v));
            }
        }
        t = ht;
    }
}

void intt_portable(uint16_t *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    size_t t = 1;
    for (size_t groups = n; groups > 1; groups >>= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const uint32_t s = TABLES.igm[hm + i];
            for (size_t j = j1; j < j1 + t; j++) {
                const uint32_t u = a[j], v = a[j + t];
                a[j] = static_cast<uint16_t>(add(u, v));
                a[j + t] = static_cast<uint16_t>(mmul(sub(u, v), s));
            }
        }
        t = dt;
    }
}

void mul_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count) {
    for (size_t i = 0; i < count; i++) a[i] = static_cast<uint16_t>(mmul(a[i], b[i]));
}

void sub_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count) {
    for (size_t i = 0; i < count; i++) a[i] = static_cast<uint16_t>(sub(a[i], b[i]));
}

void ntt(uint16_t *a, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return q16_ntt_avx2(a, logn);
#endif
    ntt_portable(a, logn);
}

void intt(uint16_t *a, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return q16_intt_avx2(a, logn);
#endif
    intt_portable(a, logn);
}

void mul_pointwise(uint16_t *a, const uint16_t *b, size_t count) {
#if KV_HAVE_AVX2_KERNELS
    if (count % 16 == 0 && cpu::use_avx2()) return q16_mul_pointwise_avx2(a, b, count);
#endif
    mul_pointwise_portable(a, b, count);
}

void sub_pointwise(uint16_t *a, const uint16_t *b, size_t count) {
#if KV_HAVE_AVX2_KERNELS
    if (count % 16 == 0 && cpu::use_avx2()) return q16_sub_pointwise_avx2(a, b, count);
#endif
    sub_pointwise_portable(a, b, count);
}

void ntt_mul_portable(uint16_t *a, const uint16_t *m, unsigned logn) {
    ntt_portable(a, logn);
    mul_pointwise_portable(a, m, size_t{1} << logn);
}

void ntt_mul_sub_portable(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn) {
    ntt_mul_portable(a, m, logn);
    sub_pointwise_portable(d, a, size_t{1} << logn);
}

void ntt_mul(uint16_t *a, const uint16_t *m, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return q16_ntt_mul_avx2(a, m, logn);
#endif
    ntt_mul_portable(a, m, logn);
}

void ntt_mul_sub(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return q16_ntt_mul_sub_avx2(a, m, d, logn);
#endif
    ntt_mul_sub_portable(a, m, d, logn);
}

void load8_lower_portable(uint16_t *a, size_t n) {
    // Byte i sits at offset i and becomes the word at offset 2i >= i: from the
    // top down, every byte is read before its place is written over.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a);
    for (size_t i = n; i-- > 0;) {
        const int8_t x = static_cast<int8_t>(b[i]);
        a[i] = from_signed(x);
    }
}

void load8_upper_portable(uint16_t *a, size_t n) {
    // Byte i sits at offset n + i and becomes the word at offset 2i <= n + i:
    // from the bottom up, every byte is read before its place is written over.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a) + n;
    for (size_t i = 0; i < n; i++) {
        const int8_t x = static_cast<int8_t>(b[i]);
        a[i] = from_signed(x);
    }
}

void load8_portable(uint16_t *a, const int8_t *src, size_t n) {
    for (size_t i = 0; i < n; i++) a[i] = from_signed(src[i]);
}

void centre_scaled_portable(uint16_t *x, unsigned logn) {
    const size_t n = size_t{1} << logn;
    const uint32_t c = TABLES.scale[logn];
    int16_t *out = reinterpret_cast<int16_t *>(x);
    for (size_t i = 0; i < n; i++) out[i] = to_signed(mmul(x[i], c));
}

void load8_lower(uint16_t *a, size_t n) {
#if KV_HAVE_AVX2_KERNELS
    if (n % 16 == 0 && cpu::use_avx2()) return q16_load8_lower_avx2(a, n);
#endif
    load8_lower_portable(a, n);
}

void load8_upper(uint16_t *a, size_t n) {
#if KV_HAVE_AVX2_KERNELS
    if (n % 16 == 0 && cpu::use_avx2()) return q16_load8_upper_avx2(a, n);
#endif
    load8_upper_portable(a, n);
}

void load8(uint16_t *a, const int8_t *src, size_t n) {
#if KV_HAVE_AVX2_KERNELS
    if (n % 16 == 0 && cpu::use_avx2()) return q16_load8_avx2(a, src, n);
#endif
    load8_portable(a, src, n);
}

void centre_scaled(uint16_t *x, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 4 && cpu::use_avx2()) return q16_centre_scaled_avx2(x, logn);
#endif
    centre_scaled_portable(x, logn);
}

void intt_to_signed(uint16_t *x, unsigned logn) {
    intt(x, logn);
    centre_scaled(x, logn);
}
}  // namespace kv::hawk::q16
