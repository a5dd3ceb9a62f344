// The definitions of common/modq16.h: the portable twins and the
// dispatchers that choose between them and the AVX2 twins, and
// KV_MODQ16_INSTANTIATE(M), which instantiates all of them for one modulus.
// Included only by the one file of each scheme that instantiates the
// arithmetic for its modulus (and by the tests), so that every function
// exists once per modulus. The AVX2 twins are instantiated in a file of
// their own (common/native/x86_64/modq16_avx2.h says why).
#pragma once
#include "common/cpu.h"
#include "common/modq16.h"
#include "common/native/x86_64/kernels.h"

namespace kv::modq16 {

template <class M>
void ntt_portable(uint16_t *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    size_t t = n;
    for (size_t groups = 1; groups < n; groups <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const uint32_t s = TABLES<M>.gm[groups + i];
            for (size_t j = j1; j < j1 + ht; j++) {
                const uint32_t u = a[j];
                const uint32_t v = mmul<M>(a[j + ht], s);
                a[j] = static_cast<uint16_t>(add<M>(u, v));
                a[j + ht] = static_cast<uint16_t>(sub<M>(u, v));
            }
        }
        t = ht;
    }
}

template <class M>
void intt_portable(uint16_t *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    size_t t = 1;
    for (size_t groups = n; groups > 1; groups >>= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const uint32_t s = TABLES<M>.igm[hm + i];
            for (size_t j = j1; j < j1 + t; j++) {
                const uint32_t u = a[j], v = a[j + t];
                a[j] = static_cast<uint16_t>(add<M>(u, v));
                a[j + t] = static_cast<uint16_t>(mmul<M>(sub<M>(u, v), s));
            }
        }
        t = dt;
    }
}

template <class M>
void mul_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count) {
    for (size_t i = 0; i < count; i++) a[i] = static_cast<uint16_t>(mmul<M>(a[i], b[i]));
}

template <class M>
void sub_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count) {
    for (size_t i = 0; i < count; i++) a[i] = static_cast<uint16_t>(sub<M>(a[i], b[i]));
}

template <class M>
void ntt_mul_portable(uint16_t *a, const uint16_t *m, unsigned logn) {
    ntt_portable<M>(a, logn);
    mul_pointwise_portable<M>(a, m, size_t{1} << logn);
}

template <class M>
void ntt_mul_sub_portable(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn) {
    ntt_mul_portable<M>(a, m, logn);
    sub_pointwise_portable<M>(d, a, size_t{1} << logn);
}

template <class M>
void load8_portable(uint16_t *a, const int8_t *src, size_t n) {
    for (size_t i = 0; i < n; i++) a[i] = from_signed<M>(src[i]);
}

template <class M>
void load8_lower_portable(uint16_t *a, size_t n) {
    // Byte i sits at offset i and becomes the word at offset 2i >= i: from the
    // top down, every byte is read before its place is written over.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a);
    for (size_t i = n; i-- > 0;) {
        const int8_t x = static_cast<int8_t>(b[i]);
        a[i] = from_signed<M>(x);
    }
}

template <class M>
void load8_upper_portable(uint16_t *a, size_t n) {
    // Byte i sits at offset n + i and becomes the word at offset 2i <= n + i:
    // from the bottom up, every byte is read before its place is written over.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(a) + n;
    for (size_t i = 0; i < n; i++) {
        const int8_t x = static_cast<int8_t>(b[i]);
        a[i] = from_signed<M>(x);
    }
}

template <class M>
void centre_scaled_portable(uint16_t *x, unsigned logn) {
    const size_t n = size_t{1} << logn;
    const uint32_t c = TABLES<M>.scale[logn];
    int16_t *out = reinterpret_cast<int16_t *>(x);
    for (size_t i = 0; i < n; i++) out[i] = to_signed<M>(mmul<M>(x[i], c));
}

// The dispatchers: the AVX2 transforms take logn >= 7, centre_scaled
// logn >= 4, the others whole registers (counts multiple of 16).
template <class M>
void ntt(uint16_t *a, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return ntt_avx2<M>(a, logn);
#endif
    ntt_portable<M>(a, logn);
}

template <class M>
void intt(uint16_t *a, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return intt_avx2<M>(a, logn);
#endif
    intt_portable<M>(a, logn);
}

template <class M>
void ntt_mul(uint16_t *a, const uint16_t *m, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return ntt_mul_avx2<M>(a, m, logn);
#endif
    ntt_mul_portable<M>(a, m, logn);
}

template <class M>
void ntt_mul_sub(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 7 && cpu::use_avx2()) return ntt_mul_sub_avx2<M>(a, m, d, logn);
#endif
    ntt_mul_sub_portable<M>(a, m, d, logn);
}

template <class M>
void mul_pointwise(uint16_t *a, const uint16_t *b, size_t count) {
#if KV_HAVE_AVX2_KERNELS
    if (count % 16 == 0 && cpu::use_avx2()) return mul_pointwise_avx2<M>(a, b, count);
#endif
    mul_pointwise_portable<M>(a, b, count);
}

template <class M>
void sub_pointwise(uint16_t *a, const uint16_t *b, size_t count) {
#if KV_HAVE_AVX2_KERNELS
    if (count % 16 == 0 && cpu::use_avx2()) return sub_pointwise_avx2<M>(a, b, count);
#endif
    sub_pointwise_portable<M>(a, b, count);
}

template <class M>
void load8(uint16_t *a, const int8_t *src, size_t n) {
#if KV_HAVE_AVX2_KERNELS
    if (n % 16 == 0 && cpu::use_avx2()) return load8_avx2<M>(a, src, n);
#endif
    load8_portable<M>(a, src, n);
}

template <class M>
void load8_lower(uint16_t *a, size_t n) {
#if KV_HAVE_AVX2_KERNELS
    if (n % 16 == 0 && cpu::use_avx2()) return load8_lower_avx2<M>(a, n);
#endif
    load8_lower_portable<M>(a, n);
}

template <class M>
void load8_upper(uint16_t *a, size_t n) {
#if KV_HAVE_AVX2_KERNELS
    if (n % 16 == 0 && cpu::use_avx2()) return load8_upper_avx2<M>(a, n);
#endif
    load8_upper_portable<M>(a, n);
}

template <class M>
void centre_scaled(uint16_t *x, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 4 && cpu::use_avx2()) return centre_scaled_avx2<M>(x, logn);
#endif
    centre_scaled_portable<M>(x, logn);
}

template <class M>
void intt_to_signed(uint16_t *x, unsigned logn) {
    intt<M>(x, logn);
    centre_scaled<M>(x, logn);
}

}  // namespace kv::modq16

// Every function of common/modq16.h and its portable twins, for the modulus
// M (a Modulus<q, zeta> type named at namespace scope), at global scope.
#define KV_MODQ16_INSTANTIATE_OP(M, op, ...)         \
    template void kv::modq16::op<M>(__VA_ARGS__); \
    template void kv::modq16::op##_portable<M>(__VA_ARGS__);
#define KV_MODQ16_INSTANTIATE(M)                                                                 \
    KV_MODQ16_INSTANTIATE_OP(M, ntt, uint16_t *, unsigned)                                       \
    KV_MODQ16_INSTANTIATE_OP(M, intt, uint16_t *, unsigned)                                      \
    KV_MODQ16_INSTANTIATE_OP(M, ntt_mul, uint16_t *, const uint16_t *, unsigned)                 \
    KV_MODQ16_INSTANTIATE_OP(M, ntt_mul_sub, uint16_t *, const uint16_t *, uint16_t *, unsigned) \
    KV_MODQ16_INSTANTIATE_OP(M, mul_pointwise, uint16_t *, const uint16_t *, size_t)             \
    KV_MODQ16_INSTANTIATE_OP(M, sub_pointwise, uint16_t *, const uint16_t *, size_t)             \
    KV_MODQ16_INSTANTIATE_OP(M, load8, uint16_t *, const int8_t *, size_t)                       \
    KV_MODQ16_INSTANTIATE_OP(M, load8_lower, uint16_t *, size_t)                                 \
    KV_MODQ16_INSTANTIATE_OP(M, load8_upper, uint16_t *, size_t)                                 \
    KV_MODQ16_INSTANTIATE_OP(M, centre_scaled, uint16_t *, unsigned)                             \
    template void kv::modq16::intt_to_signed<M>(uint16_t *, unsigned);
