// Falcon's FFT and inverse FFT: the AVX2 twins against the portable twins,
// bit for bit, for n = 2 ... 1024 on zeros, impulses at every position (1,
// and the largest magnitudes Falcon's transforms see, +-2^40), all at one
// extreme or alternating between them, and random values with fractional
// parts; and the dispatchers against the portable twins on whichever path
// is active. (The NTT modulo q is the shared one, compared in
// tests/cpp/common/test_modq16_twins.cpp.) SamplerZ's twins: BaseSampler's
// count on zeros, impulses (one byte set), every table entry and its two
// neighbours (the bound extremes of each comparison) and random values; the
// whole sampler on random streams (a constant stream may be rejected
// forever) with mu and 1/sigma' at the ends of their ranges and between,
// same values and same bytes read. ChaCha20's eight blocks: key and nonce
// words zero, one-hot, all ones and random, counters at 0, random and
// where they wrap modulo 2^32 inside the eight blocks. ffSampling, n = 2 ...
// 1024: targets zero, impulses, at +-2^20 and random, over Gram matrices
// whose leaves lie inside the sampler's range, at its ends and outside
// (clamped, reported): same samples, same bytes read, same verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "components/falcon/ffsampling.h"
#include "components/falcon/fft.h"
#include "components/falcon/params.h"
#include "components/falcon/prng.h"
#include "components/falcon/sampler.h"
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

// 72-bit values as 9 big-endian bytes.
using U9 = std::vector<uint8_t>;

U9 u72(uint32_t hi, uint64_t lo) {
    U9 u(9);
    u[0] = static_cast<uint8_t>(hi);
    for (int k = 0; k < 8; k++) u[8 - k] = static_cast<uint8_t>(lo >> (8 * k));
    return u;
}

std::vector<U9> base_sampler_cases() {
    // The table's entries (Table 3.1), each with u = RCDT[i] - 1, RCDT[i], RCDT[i] + 1.
    const std::pair<uint32_t, uint64_t> rcdt[18] = {
        {163, 0xF7F42ED3AC391802ULL}, {84, 0xD32B181F3F7DDB82ULL}, {34, 0x7DCDD0934829C1FFULL},
        {10, 0xD1754377C7994AE4ULL},  {2, 0x95846CAEF33F1F6FULL},  {0, 0x774AC754ED74BD5FULL},
        {0, 0x1024DD542B776AE4ULL},   {0, 0x01A1FFDC65AD63DAULL},  {0, 0x001F80D88A7B6428ULL},
        {0, 0x0001C3FDB2040C69ULL},   {0, 0x000012CF24D031FBULL},  {0, 0x000000949F8B091FULL},
        {0, 0x00000003665DA998ULL},   {0, 0x000000000EBF6EBBULL},  {0, 0x00000000002F5D7EULL},
        {0, 0x0000000000007098ULL},   {0, 0x00000000000000C6ULL},  {0, 0x0000000000000001ULL},
    };
    std::vector<U9> out;
    for (const auto &x : twins::cases<uint8_t>(9, 0, 255, 71, 200)) out.push_back(x);
    for (const auto &[hi, lo] : rcdt) {
        out.push_back(u72(hi, lo));
        out.push_back(lo == 0 ? u72(hi - 1, ~uint64_t{0}) : u72(hi, lo - 1));
        out.push_back(lo == ~uint64_t{0} ? u72(hi + 1, 0) : u72(hi, lo + 1));
    }
    return out;
}

KV_TWIN_TEST(FalconTwins, BaseSampler) {
    for (const U9 &u : base_sampler_cases()) {
        const int32_t want = base_sampler_portable(u.data());
        ASSERT_GE(want, 0);
        ASSERT_LE(want, 18);
        ASSERT_EQ(base_sampler_avx2(u.data()), want) << int(u[0]) << " " << int(u[1]) << " " << int(u[8]);
    }
}

void check_sampler_z(int32_t (*sz)(ByteSource &, double, double, double)) {
    std::mt19937_64 rng(4242);
    std::vector<uint8_t> stream(1 << 16);
    for (auto &b : stream) b = static_cast<uint8_t>(rng());
    const double mus[] = {0.0, 0.5, -0.5, 0.999999, -1e-9, 1099511627776.5, -1099511627776.25, 3.75, -17.125};
    const double isigmas[] = {1.0 / SIGMA_MAX, 1.0 / FALCON512.sigma_min, 1.0 / FALCON1024.sigma_min, 0.6, 0.7};
    std::uniform_real_distribution<double> dmu(-300.0, 300.0), dis(1.0 / SIGMA_MAX, 1.0 / FALCON1024.sigma_min);
    for (const Params *p : {&FALCON512, &FALCON1024}) {
        ByteSource a, b;
        source_init_script(a, stream.data(), stream.size());
        source_init_script(b, stream.data(), stream.size());
        for (int k = 0; k < 2000; k++) {
            const double mu = k < 45 ? mus[k % 9] : dmu(rng);
            double is = k < 45 ? isigmas[k / 9] : dis(rng);
            if (is > 1.0 / p->sigma_min) is = 1.0 / p->sigma_min;
            const int32_t want = sampler_z_portable(a, mu, is, p->sigma_min);
            ASSERT_EQ(sz(b, mu, is, p->sigma_min), want) << p->n << " call " << k;
            ASSERT_EQ(source_consumed(a), source_consumed(b)) << p->n << " call " << k;
        }
    }
}

void check_chacha(void (*blocks)(uint8_t *, const uint32_t *, const uint32_t *, uint32_t)) {
    const uint32_t counters[] = {0, 1, 0xFFFFFFF9u, 0xFFFFFFFFu, 0x80000000u, 0x12345678u};
    for (const auto &kn : twins::cases<uint32_t>(11, 0, 0xFFFFFFFFu, 5150, 20)) {
        for (uint32_t ctr : counters) {
            uint8_t want[64 * CHACHA_LANES], got[64 * CHACHA_LANES];
            chacha20_blocks_portable(want, kn.data(), kn.data() + 8, ctr);
            blocks(got, kn.data(), kn.data() + 8, ctr);
            ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << kn[0] << " " << kn[8] << " counter " << ctr;
        }
    }
}

KV_TWIN_TEST(FalconTwins, ChaCha20) { check_chacha(chacha20_blocks_avx2); }

TEST(FalconDispatch, ChaCha20) { check_chacha(chacha20_blocks); }

void check_ff_sampling(int (*ffs)(ByteSource &, const LeafParams &, double *, double *, const double *, double *,
                                  double *, unsigned, double *)) {
    std::mt19937_64 rng(9001);
    std::vector<uint8_t> stream(1 << 18);
    for (auto &b : stream) b = static_cast<uint8_t>(rng());
    const Params &p = FALCON512;
    const LeafParams lp{1.0 / p.sigma, p.sigma_min};
    std::uniform_real_distribution<double> off(-0.3, 0.3);
    for (unsigned logn = 1; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        // Leaf sigma' for a diagonal d I is sigma / sqrt(d): inside, at the
        // two ends, and outside on both sides.
        for (double sigma_leaf : {1.5, p.sigma_min, SIGMA_MAX, 1.0, 1.9}) {
            const double d = (p.sigma / sigma_leaf) * (p.sigma / sigma_leaf);
            // Impulses at the first eight positions; random targets with
            // fractional parts.
            for (const auto &ti : twins::cases<int32_t>(n, -1048576, 1048576, 77 + logn, 6, 8)) {
                V t(n);
                for (size_t j = 0; j < n; j++) t[j] = ti[j] + (ti[j] % 7) * 0.125;
                // A mildly non-diagonal Gram matrix around d I.
                V g00(n / 2), g11(n / 2), g01(n);
                for (auto &x : g00) x = d * (1 + 0.01 * off(rng));
                for (auto &x : g11) x = d * (1 + 0.01 * off(rng));
                for (auto &x : g01) x = d * 0.01 * off(rng);
                V t0(t.begin(), t.end()), t1(t.rbegin(), t.rend());
                V a0(t0), a1(t1), b0(t0), b1(t1), ga(g01), gb(g01), ha(g11), hb(g11);
                V tmpa(ffsampling_tmp_doubles(logn)), tmpb(ffsampling_tmp_doubles(logn));
                ByteSource sa, sb;
                source_init_script(sa, stream.data(), stream.size());
                source_init_script(sb, stream.data(), stream.size());
                const int ra = ff_sampling_portable(sa, lp, a0.data(), a1.data(), g00.data(), ga.data(), ha.data(),
                                                    logn, tmpa.data());
                const int rb = ffs(sb, lp, b0.data(), b1.data(), g00.data(), gb.data(), hb.data(), logn, tmpb.data());
                ASSERT_EQ(ra, rb) << logn << " " << sigma_leaf;
                ASSERT_EQ(source_consumed(sa), source_consumed(sb)) << logn << " " << sigma_leaf;
                ASSERT_EQ(0, std::memcmp(a0.data(), b0.data(), n * sizeof(double))) << logn << " " << sigma_leaf;
                ASSERT_EQ(0, std::memcmp(a1.data(), b1.data(), n * sizeof(double))) << logn << " " << sigma_leaf;
                ASSERT_EQ(0, std::memcmp(ga.data(), gb.data(), n * sizeof(double))) << logn;
            }
        }
    }
}

KV_TWIN_TEST(FalconTwins, FfSampling) { check_ff_sampling(ff_sampling_avx2); }

TEST(FalconDispatch, FfSampling) { check_ff_sampling(ff_sampling); }

KV_TWIN_TEST(FalconTwins, SamplerZ) { check_sampler_z(sampler_z_avx2); }

TEST(FalconDispatch, SamplerZ) { check_sampler_z(sampler_z); }

}  // namespace
}  // namespace kv::falcon
