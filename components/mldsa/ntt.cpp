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

}  // namespace

void ntt_kernel(int32_t a[256]) {
    int m = 0;
    for (int len = 128; len > 0; len >>= 1) {
        for (int start = 0; start < 256; start += 2 * len) {
            const int64_t z = kZetas[static_cast<size_t>(++m)];
            for (int j = start; j < start + len; j++) {
                const int32_t t = montgomery_reduce(z * a[j + len]);
                a[j + len] = a[j] - t;
                a[j] = a[j] + t;
            }
        }
    }
}

void invntt_kernel(int32_t a[256]) {
    int m = 256;
    for (int len = 1; len < 256; len <<= 1) {
        for (int start = 0; start < 256; start += 2 * len) {
            const int64_t z = -static_cast<int64_t>(kZetas[static_cast<size_t>(--m)]);
            for (int j = start; j < start + len; j++) {
                const int32_t t = a[j];
                a[j] = t + a[j + len];
                a[j + len] = montgomery_reduce(z * (t - a[j + len]));
            }
        }
    }
    for (int j = 0; j < 256; j++) a[j] = montgomery_reduce(static_cast<int64_t>(kInvNScale) * a[j]);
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
