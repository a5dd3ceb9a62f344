// Falcon's FFT and inverse FFT: the AVX2 twins against the portable twins,
// bit for bit, for n = 2 ... 1024 on zeros, impulses at every position (1,
// and the largest magnitudes Falcon's transforms see, +-2^40), all at one
// extreme or alternating between them, and random values with fractional
// parts; and the dispatchers against the portable twins on whichever path
// is active. (The NTT modulo q is the shared one, compared in
// tests/cpp/common/test_modq16_twins.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "components/falcon/fft.h"
#include "components/falcon/native/x86_64/kernels.h"
#include "tests/cpp/common/twins.h"

namespace kv::falcon {
namespace {

using V = std::vector<double>;

std::vector<V> fft_cases(size_t n, uint64_t seed) {
    constexpr double BIG = 1099511627776.0;  // 2^40
    std::vector<V> out;
    // Integer shapes from the harness (zeros, impulses, extremes), scaled.
    for (const auto &x : twins::cases<int32_t>(n, -1024, 1024, seed, 0)) {
        V v(n);
        for (size_t i = 0; i < n; i++) v[i] = x[i] == 1 ? 1.0 : static_cast<double>(x[i]) * (BIG / 1024);
        out.push_back(v);
    }
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> d(-BIG, BIG), small(-2048, 2048);
    for (int k = 0; k < 20; k++) {
        V v(n);
        for (auto &x : v) x = k % 2 ? d(rng) : small(rng);
        out.push_back(v);
    }
    return out;
}

void check_fft(void (*f)(double *, unsigned), void (*fi)(double *, unsigned)) {
    for (unsigned logn = 1; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        for (const V &in : fft_cases(n, 1000 + logn)) {
            V wf(in), wi(in), gf(in), gi(in);
            fft_portable(wf.data(), logn);
            ifft_portable(wi.data(), logn);
            f(gf.data(), logn);
            fi(gi.data(), logn);
            ASSERT_EQ(0, std::memcmp(wf.data(), gf.data(), n * sizeof(double))) << "fft logn=" << logn;
            ASSERT_EQ(0, std::memcmp(wi.data(), gi.data(), n * sizeof(double))) << "ifft logn=" << logn;
        }
    }
}

KV_TWIN_TEST(FalconTwins, Fft) { check_fft(fft_avx2, ifft_avx2); }

TEST(FalconDispatch, Fft) { check_fft(fft, ifft); }

}  // namespace
}  // namespace kv::falcon
