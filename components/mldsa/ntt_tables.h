// The twiddle factors of ML-DSA's NTT (FIPS 204 section 7.5 and Appendix
// B), computed at compile time and shared by the portable and the vector
// kernels: zeta = 1753 is a primitive 512th root of unity mod q.
#pragma once
#include <array>
#include <cstdint>

#include "common/pow_mod.h"
#include "components/mldsa/field.h"

namespace kv::mldsa::ntt_tables {

constexpr int64_t kZeta = 1753;

constexpr int bitrev8(int x) {
    int r = 0;
    for (int i = 0; i < 8; i++) r |= ((x >> i) & 1) << (7 - i);
    return r;
}

// zetas[m] = zeta^BitRev8(m) * 2^32 mod q, centred (Montgomery form).
constexpr std::array<int32_t, 256> make_zetas() {
    std::array<int32_t, 256> z{};
    for (int m = 0; m < 256; m++) {
        int64_t v = int64_t{pow_mod(kZeta, bitrev8(m), Q)} * ((int64_t{1} << 32) % Q) % Q;
        if (v > (Q - 1) / 2) v -= Q;
        z[static_cast<size_t>(m)] = static_cast<int32_t>(v);
    }
    return z;
}

constexpr std::array<int32_t, 256> kZetas = make_zetas();
static_assert(pow_mod(kZeta, 256, Q) == Q - 1, "1753 must have order 512");

// 256^-1 * 2^64 mod q: the final scaling of the inverse NTT, so that one
// Montgomery reduction leaves a factor 2^32 / 256.
constexpr int32_t kInvNScale = static_cast<int32_t>(
    int64_t{pow_mod(256, Q - 2, Q)} * ((int64_t{1} << 32) % Q) % Q * ((int64_t{1} << 32) % Q) % Q);

// The last layer of the inverse NTT folds the final scaling into its twiddle:
// -zetas[1] * kInvNScale * 2^-32 mod q.
constexpr int32_t kLastScaledZeta = static_cast<int32_t>(
    (Q - kZetas[1]) % Q * int64_t{kInvNScale} % Q * int64_t{pow_mod((int64_t{1} << 32) % Q, Q - 2, Q)} % Q);

}  // namespace kv::mldsa::ntt_tables
