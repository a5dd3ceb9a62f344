// Portable NTT kernels for ML-DSA (FIPS 204 Algorithms 41, 42 and 45), with
// Montgomery multiplication. The twiddle table is computed at compile time:
// zeta = 1753 is a primitive 512th root of unity mod q (FIPS 204 section 7.5).
#include "components/mldsa/ntt.h"

#include <array>

#include "common/secure_zero.h"
#include "components/mldsa/field.h"

namespace kv::mldsa {
namespace {

constexpr int64_t kZeta = 1753;

constexpr int64_t pow_mod(int64_t b, int e) {
    int64_t r = 1;
    b %= Q;
    while (e > 0) {
        if (e & 1) r = r * b % Q;
        b = b * b % Q;
        e >>= 1;
    }
    return r;
}

constexpr int bitrev8(int x) {
    int r = 0;
    for (int i = 0; i < 8; i++) r |= ((x >> i) & 1) << (7 - i);
    return r;
}

// zetas[m] = zeta^BitRev8(m) * 2^32 mod q, centred (Montgomery form).
constexpr std::array<int32_t, 256> make_zetas() {
    std::array<int32_t, 256> z{};
    for (int m = 0; m < 256; m++) {
        int64_t v = pow_mod(kZeta, bitrev8(m)) * ((int64_t{1} << 32) % Q) % Q;
        if (v > (Q - 1) / 2) v -= Q;
        z[static_cast<size_t>(m)] = static_cast<int32_t>(v);
    }
    return z;
}

constexpr std::array<int32_t, 256> kZetas = make_zetas();
static_assert(pow_mod(kZeta, 256) == Q - 1, "1753 must have order 512");

// 256^-1 * 2^64 mod q: the final scaling of the inverse NTT, so that one
// Montgomery reduction leaves a factor 2^32 / 256.
constexpr int32_t kInvNScale = static_cast<int32_t>(
    pow_mod(256, Q - 2) * ((int64_t{1} << 32) % Q) % Q * ((int64_t{1} << 32) % Q) % Q);

// The last layer of the inverse NTT folds the final scaling into its twiddle:
// -zetas[1] * kInvNScale * 2^-32 mod q.
constexpr int32_t kLastScaledZeta = static_cast<int32_t>(
    (Q - kZetas[1]) % Q * int64_t{kInvNScale} % Q * pow_mod((int64_t{1} << 32) % Q, Q - 2) % Q);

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

void ntt_kernel(int32_t a[256]) {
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

void invntt_kernel(int32_t a[256]) {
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

void pointwise_kernel(int32_t out[256], const int32_t a[256], const int32_t b[256]) {
    for (int i = 0; i < 256; i++) out[i] = montgomery_reduce(static_cast<int64_t>(a[i]) * b[i]);
}

void row_product_kernel(int32_t out[256], const int32_t *a, const int32_t *v, int n) {
    int64_t acc[256];
    for (int i = 0; i < 256; i++) acc[i] = static_cast<int64_t>(a[i]) * v[i];
    for (int j = 1; j < n; j++) {
        const int32_t *aj = a + 256 * j, *vj = v + 256 * j;
        for (int i = 0; i < 256; i++) acc[i] += static_cast<int64_t>(aj[i]) * vj[i];
    }
    for (int i = 0; i < 256; i++) out[i] = montgomery_reduce(acc[i]);
    secure_zero(acc, sizeof acc);
}

}  // namespace kv::mldsa
