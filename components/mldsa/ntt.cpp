// Portable NTT kernels for ML-DSA (FIPS 204 Algorithms 41, 42 and 45), with
// Montgomery multiplication. The twiddle table is computed at compile time:
// zeta = 1753 is a primitive 512th root of unity mod q (FIPS 204 section 7.5).
#include "components/mldsa/ntt.h"

#include "common/secure_zero.h"
#include "components/mldsa/field.h"
#include "components/mldsa/native/x86_64/kernels.h"
#include "components/mldsa/ntt_tables.h"
#include "common/cpu.h"

namespace kv::mldsa {
namespace {

using ntt_tables::kZetas;
using ntt_tables::kInvNScale;
using ntt_tables::kLastScaledZeta;

// One layer of Algorithm 41: butterflies at distance LEN, twiddles zetas[m + 1 ...].
template <int LEN>
inline void forward_layer(int32_t a[256], int &m) {
    for (int start = 0; start < 256; start += 2 * LEN) {
        const int64_t z = kZetas[static_cast<size_t>(++m)];
        for (int j = start; j < start + LEN; j++) {
            const int32_t t = montgomery_reduce(z * a[j + LEN]);
            a[j + LEN] = a[j] - t;
            a[j] = a[j] + t;
        }
    }
}

// One layer of Algorithm 42: butterflies at distance LEN, twiddles -zetas[m - 1 ...].
template <int LEN>
inline void inverse_layer(int32_t a[256], int &m) {
    for (int start = 0; start < 256; start += 2 * LEN) {
        const int64_t z = -static_cast<int64_t>(kZetas[static_cast<size_t>(--m)]);
        for (int j = start; j < start + LEN; j++) {
            const int32_t t = a[j];
            a[j] = t + a[j + LEN];
            a[j + LEN] = montgomery_reduce(z * (t - a[j + LEN]));
        }
    }
}

}  // namespace

void ntt_portable(int32_t a[256]) {
    int m = 0;
    forward_layer<128>(a, m);
    forward_layer<64>(a, m);
    forward_layer<32>(a, m);
    forward_layer<16>(a, m);
    forward_layer<8>(a, m);
    forward_layer<4>(a, m);
    forward_layer<2>(a, m);
    forward_layer<1>(a, m);
}

void invntt_portable(int32_t a[256]) {
    int m = 256;
    inverse_layer<1>(a, m);
    inverse_layer<2>(a, m);
    inverse_layer<4>(a, m);
    inverse_layer<8>(a, m);
    inverse_layer<16>(a, m);
    inverse_layer<32>(a, m);
    inverse_layer<64>(a, m);
    // Last layer (LEN = 128, zeta index 1) with the scaling by 2^64 / 256.
    // |t|, |u| <= 128 (q - 1), so |t +- u| < 2^31 and the products stay below 2^31 q.
    for (int j = 0; j < 128; j++) {
        const int32_t t = a[j], u = a[j + 128];
        a[j] = montgomery_reduce(static_cast<int64_t>(kInvNScale) * (t + u));
        a[j + 128] = montgomery_reduce(static_cast<int64_t>(kLastScaledZeta) * (t - u));
    }
}

void pointwise_portable(int32_t out[256], const int32_t a[256], const int32_t b[256]) {
    for (int i = 0; i < 256; i++) out[i] = montgomery_reduce(static_cast<int64_t>(a[i]) * b[i]);
}

namespace {
// The row product with an optional extra term c o t (c may be null).
void row_sum(int32_t out[256], const int32_t *a, const int32_t *v, int n, const int32_t *c, const int32_t *t) {
    int64_t acc[256];
    for (int i = 0; i < 256; i++) acc[i] = static_cast<int64_t>(a[i]) * v[i];
    for (int j = 1; j < n; j++) {
        const int32_t *aj = a + 256 * j, *vj = v + 256 * j;
        for (int i = 0; i < 256; i++) acc[i] += static_cast<int64_t>(aj[i]) * vj[i];
    }
    if (c != nullptr)
        for (int i = 0; i < 256; i++) acc[i] += static_cast<int64_t>(c[i]) * t[i];
    for (int i = 0; i < 256; i++) out[i] = montgomery_reduce(acc[i]);
    secure_zero(acc, sizeof acc);
}
}  // namespace

void row_product_portable(int32_t out[256], const int32_t *a, const int32_t *v, int n) {
    row_sum(out, a, v, n, nullptr, nullptr);
}

void row_product_plus_portable(int32_t out[256], const int32_t *a, const int32_t *v, int n,
                               const int32_t c[256], const int32_t t[256]) {
    row_sum(out, a, v, n, c, t);
}

void ntt(int32_t a[256]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return ntt_avx2(a);
#endif
    ntt_portable(a);
}

void invntt(int32_t a[256]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return invntt_avx2(a);
#endif
    invntt_portable(a);
}

void pointwise(int32_t out[256], const int32_t a[256], const int32_t b[256]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return pointwise_avx2(out, a, b);
#endif
    pointwise_portable(out, a, b);
}

void row_product(int32_t out[256], const int32_t *a, const int32_t *v, int n) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return row_product_avx2(out, a, v, n);
#endif
    row_product_portable(out, a, v, n);
}

void row_product_plus(int32_t out[256], const int32_t *a, const int32_t *v, int n, const int32_t c[256],
                      const int32_t t[256]) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return row_product_plus_avx2(out, a, v, n, c, t);
#endif
    row_product_plus_portable(out, a, v, n, c, t);
}

}  // namespace kv::mldsa
