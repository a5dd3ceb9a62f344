// NTRU solver: f*G - g*F = c exactly, reduction quality, failures when no
// solution exists, and agreement with reference keys of Falcon and HAWK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <random>
#include <vector>

#include "components/ntru/internal.h"
#include "components/ntru/ntru.h"
#include "components/ntru/sizes.h"

namespace {

using Poly = std::vector<int64_t>;

// a*b mod x^n+1, exact (coefficients here stay far below 2^63).
Poly mul(const Poly &a, const Poly &b) {
    size_t n = a.size();
    Poly r(n, 0);
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) {
            int64_t t = a[i] * b[j];
            if (i + j < n) r[i + j] += t;
            else r[i + j - n] -= t;
        }
    return r;
}

bool sanitized() { return std::getenv("KV_SANITIZED") != nullptr; }

struct Solved {
    bool ok;
    std::vector<int16_t> F, G;
};

Solved run(unsigned logn, const std::vector<int8_t> &f, const std::vector<int8_t> &g, int32_t c,
           int32_t bound = 32767, size_t scratch_len = 0) {
    size_t n = size_t{1} << logn;
    std::vector<uint8_t> scratch((scratch_len != 0 ? scratch_len : kv::ntru::scratch_bytes(logn)) + 1);
    Solved s{false, std::vector<int16_t>(n, 0x5a5a), std::vector<int16_t>(n, 0x5a5a)};
    // Odd address: the solver must not assume alignment.
    s.ok = kv::ntru::solve(logn, f.data(), g.data(), c, bound, s.F.data(), s.G.data(), scratch.data() + 1,
                           scratch.size() - 1);
    return s;
}

// f*G - g*F == c (constant polynomial).
void expect_equation(const std::vector<int8_t> &f, const std::vector<int8_t> &g, const std::vector<int16_t> &F,
                     const std::vector<int16_t> &G, int64_t c) {
    Poly pf(f.begin(), f.end()), pg(g.begin(), g.end()), pF(F.begin(), F.end()), pG(G.begin(), G.end());
    Poly a = mul(pf, pG), b = mul(pg, pF);
    for (size_t i = 0; i < a.size(); i++) ASSERT_EQ(a[i] - b[i], i == 0 ? c : 0) << "coefficient " << i;
}

// Rounded normal with the given sigma, clamped to int8.
std::vector<int8_t> gauss(std::mt19937_64 &rng, size_t n, double sigma) {
    std::normal_distribution<double> d(0.0, sigma);
    std::vector<int8_t> v(n);
    for (auto &x : v) {
        double t = std::round(d(rng));
        x = static_cast<int8_t>(t > 127 ? 127 : t < -127 ? -127 : t);
    }
    return v;
}

double falcon_sigma(unsigned logn) { return 1.17 * std::sqrt(12289.0 / (2.0 * (1 << logn))); }
// HAWK's f, g: centred binomial of variance 2 (n = 512) or 4 (n = 1024).
double hawk_sigma(unsigned logn) { return logn == 9 ? std::sqrt(2.0) : 2.0; }

TEST(NtruSolve, RandomInputsAllDegrees) {
    std::mt19937_64 rng(1234);
    for (unsigned logn = 1; logn <= 10; logn++) {
        int trials = logn <= 8 ? 40 : 6;
        if (sanitized()) trials = logn <= 8 ? 8 : 1;
        for (int32_t c : {1, 12289}) {
            int solved = 0;
            for (int t = 0; t < trials; t++) {
                // Degrees 512 and 1024 with c = 1 take HAWK's fixed sizes:
                // inputs of HAWK's size there.
                const double sigma = c == 1 && logn >= 9 ? hawk_sigma(logn) : falcon_sigma(logn);
                auto f = gauss(rng, size_t{1} << logn, sigma);
                auto g = gauss(rng, size_t{1} << logn, sigma);
                Solved s = run(logn, f, g, c);
                if (!s.ok) continue;
                solved++;
                expect_equation(f, g, s.F, s.G, c);
            }
            EXPECT_GT(solved, 0) << "logn " << logn << " c " << c;
        }
    }
}


// Cases where no solution exists, or the caller's limits reject it: solve()
// returns false and leaves F, G untouched.
TEST(NtruSolve, ReportsFailure) {
    std::mt19937_64 rng(99);
    const std::vector<int16_t> untouched(size_t{1} << 9, 0x5a5a);
    for (unsigned logn : {1u, 4u, 9u}) {
        size_t n = size_t{1} << logn;
        auto f = gauss(rng, n, falcon_sigma(logn));
        auto g = gauss(rng, n, falcon_sigma(logn));
        // Make both resultants even: N(f) at degree 1 is f(1)^n mod 2.
        auto fe = f, ge = g;
        if ((std::accumulate(fe.begin(), fe.end(), 0) & 1) != 0) fe[0] ^= 1;
        if ((std::accumulate(ge.begin(), ge.end(), 0) & 1) != 0) ge[0] ^= 1;
        struct Case {
            const char *what;
            std::vector<int8_t> f, g;
            int32_t c;
        } cases[] = {
            {"both resultants even, c=1", fe, ge, 1},
            {"both resultants even, c=q", fe, ge, 12289},
            {"f = g", f, f, 1},
            {"f = -g", f, std::vector<int8_t>(n), 1},
            {"f = 0", std::vector<int8_t>(n, 0), g, 12289},
            {"f = 2g", g, g, 1},
        };
        for (size_t i = 0; i < n; i++) {
            cases[3].g[i] = static_cast<int8_t>(-f[i]);
            cases[5].f[i] = static_cast<int8_t>(2 * (g[i] / 2 == 0 ? 1 : g[i] / 2));
            cases[5].g[i] = static_cast<int8_t>(g[i] / 2 == 0 ? 1 : g[i] / 2);
        }
        for (auto &c : cases) {
            Solved s = run(logn, c.f, c.g, c.c);
            EXPECT_FALSE(s.ok) << c.what << " logn " << logn;
            std::vector<uint8_t> scratch(kv::ntru::scratch_bytes(logn));
            std::vector<int16_t> F(n), G(n);
            const auto st = kv::ntru::solve_status(logn, c.f.data(), c.g.data(), c.c, 32767, F.data(), G.data(),
                                                   scratch.data(), scratch.size());
            // With the fixed sizes of a key family, inputs beyond them are
            // refused before the GCD decides.
            if (kv::ntru::fixed_sizes(logn, c.c) != nullptr && st == kv::ntru::Status::kOverflow) continue;
            EXPECT_EQ(st, kv::ntru::Status::kNoSolution) << c.what;
            EXPECT_TRUE(std::equal(s.F.begin(), s.F.end(), untouched.begin())) << c.what;
            EXPECT_TRUE(std::equal(s.G.begin(), s.G.end(), untouched.begin())) << c.what;
        }
    }
}

// The bound on F, G and the scratch length are honoured.
TEST(NtruSolve, BoundAndScratchLimits) {
    std::mt19937_64 rng(5);
    unsigned logn = 9;
    size_t n = size_t{1} << logn;
    for (;;) {
        auto f = gauss(rng, n, falcon_sigma(logn));
        auto g = gauss(rng, n, falcon_sigma(logn));
        Solved s = run(logn, f, g, 12289);
        if (!s.ok) continue;
        int32_t mx = 0;
        for (size_t i = 0; i < n; i++) mx = std::max({mx, std::abs(int32_t{s.F[i]}), std::abs(int32_t{s.G[i]})});
        Solved at = run(logn, f, g, 12289, mx);
        EXPECT_TRUE(at.ok);
        EXPECT_EQ(at.F, s.F);
        Solved below = run(logn, f, g, 12289, mx - 1);
        EXPECT_FALSE(below.ok);
        // Too little scratch fails cleanly; the advertised size suffices.
        std::vector<uint8_t> scratch(kv::ntru::scratch_bytes(logn));
        std::vector<int16_t> F(n), G(n);
        EXPECT_FALSE(kv::ntru::solve(logn, f.data(), g.data(), 12289, 32767, F.data(), G.data(), scratch.data(),
                                     scratch.size() / 8));
        EXPECT_TRUE(kv::ntru::solve(logn, f.data(), g.data(), 12289, 32767, F.data(), G.data(), scratch.data(),
                                    scratch.size()));
        EXPECT_EQ(F, s.F);
        // The scratch is wiped on return.
        EXPECT_TRUE(std::all_of(scratch.begin(), scratch.end(), [](uint8_t b) { return b == 0; }));
        break;
    }
    // Arguments outside the documented ranges.
    std::vector<int8_t> f(4, 1), g(4, 0);
    g[0] = 1;
    EXPECT_EQ(kv::ntru::scratch_bytes(0), 0u);
    EXPECT_EQ(kv::ntru::scratch_bytes(11), 0u);
    for (auto [logn, c, bound] : {std::tuple{0u, 1, 100}, std::tuple{11u, 1, 100}, std::tuple{2u, 0, 100},
                                  std::tuple{2u, -1, 100}, std::tuple{2u, 1, -1}, std::tuple{2u, 1, 40000}}) {
        std::vector<uint8_t> scratch(1 << 20);
        std::vector<int16_t> F(4), G(4);
        EXPECT_FALSE(kv::ntru::solve(logn, f.data(), g.data(), c, bound, F.data(), G.data(), scratch.data(),
                                     scratch.size()));
    }
}

// The top level in single words modulo a prime and with big integers give
// the same F, G (the unique Babai-reduced pair) on Falcon-like and HAWK-like
// keys of every degree; where the single-word method reports a size limit,
// the big-integer one still solves.
TEST(NtruSolve, WordTopAgreesWithBigIntegerTop) {
    std::mt19937_64 rng(31);
    int compared = 0;
    for (unsigned logn = 1; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        std::vector<uint8_t> scratch(kv::ntru::scratch_bytes_any_input(logn));
        const int keys = sanitized() ? 2 : logn <= 8 ? 24 : 6;
        for (int t = 0; t < keys; t++) {
            const double sigma = (t & 1) != 0 ? falcon_sigma(logn) : std::sqrt(2.0);
            auto f = gauss(rng, n, sigma);
            auto g = gauss(rng, n, sigma);
            for (int32_t c : {1, 12289}) {
                std::vector<int16_t> F1(n), G1(n), F2(n), G2(n);
                auto a = kv::ntru::solve_status_top(logn, f.data(), g.data(), c, 32767, F1.data(), G1.data(), true,
                                                    scratch.data(), scratch.size());
                auto b = kv::ntru::solve_status_top(logn, f.data(), g.data(), c, 32767, F2.data(), G2.data(), false,
                                                    scratch.data(), scratch.size());
                if (a == kv::ntru::Status::kLimit) {
                    EXPECT_NE(b, kv::ntru::Status::kLimit) << "logn " << logn;
                    continue;
                }
                ASSERT_EQ(a, b) << "logn " << logn << " c " << c;
                if (a != kv::ntru::Status::kOk) continue;
                compared++;
                EXPECT_EQ(F1, F2) << "logn " << logn << " c " << c;
                EXPECT_EQ(G1, G2) << "logn " << logn << " c " << c;
            }
        }
    }
    EXPECT_GT(compared, sanitized() ? 20 : 200);
}

// The int8 outputs (bounds up to 127) give the int16 outputs' values, with
// the same verdicts; a bound above 127 is refused.
TEST(NtruSolve, Int8OutputsMatchInt16) {
    std::mt19937_64 rng(77);
    for (unsigned logn : {2u, 6u, 9u, 10u}) {
        const size_t n = size_t{1} << logn;
        std::vector<uint8_t> scratch(kv::ntru::scratch_bytes(logn));
        int solved = 0;
        for (int t = 0; t < 6; t++) {
            auto f = gauss(rng, n, falcon_sigma(logn));
            auto g = gauss(rng, n, falcon_sigma(logn));
            for (int32_t c : {1, 12289}) {
                std::vector<int16_t> F16(n), G16(n);
                std::vector<int8_t> F8(n, 0x5a), G8(n, 0x5a);
                const bool a = kv::ntru::solve(logn, f.data(), g.data(), c, 127, F16.data(), G16.data(),
                                               scratch.data(), scratch.size());
                const bool b = kv::ntru::solve(logn, f.data(), g.data(), c, 127, F8.data(), G8.data(),
                                               scratch.data(), scratch.size());
                ASSERT_EQ(a, b) << "logn " << logn;
                if (!a) {
                    EXPECT_TRUE(std::all_of(F8.begin(), F8.end(), [](int8_t v) { return v == 0x5a; }));
                    continue;
                }
                solved++;
                EXPECT_TRUE(std::equal(F8.begin(), F8.end(), F16.begin()));
                EXPECT_TRUE(std::equal(G8.begin(), G8.end(), G16.begin()));
                EXPECT_FALSE(kv::ntru::solve(logn, f.data(), g.data(), c, 128, F8.data(), G8.data(), scratch.data(),
                                             scratch.size()));
            }
        }
        EXPECT_GT(solved, 0) << "logn " << logn;
    }
}

// Extreme and structured inputs: the largest int8 coefficients (sizes near
// the any-input scratch model's worst case) and units (f = 1, g = 0 or x^k).
TEST(NtruSolve, ExtremeAndStructuredInputs) {
    for (unsigned logn = 1; logn <= (sanitized() ? 6u : 10u); logn++) {
        size_t n = size_t{1} << logn;
        std::vector<std::pair<std::vector<int8_t>, std::vector<int8_t>>> inputs;
        std::vector<int8_t> one(n, 0), xk(n, 0), big(n), big2(n);
        one[0] = 1;
        xk[n - 1] = -1;
        std::mt19937_64 rng(logn);
        for (size_t i = 0; i < n; i++) {
            big[i] = static_cast<int8_t>((rng() & 1) != 0 ? -128 : 127);
            big2[i] = static_cast<int8_t>((rng() & 1) != 0 ? -128 : 127);
        }
        big[0] = 127;  // make f(1) odd
        inputs.push_back({one, std::vector<int8_t>(n, 0)});
        inputs.push_back({one, xk});
        inputs.push_back({xk, one});
        inputs.push_back({big, big2});
        for (auto &[f, g] : inputs) {
            for (int32_t c : {1, 12289}) {
                Solved s = run(logn, f, g, c, 32767, kv::ntru::scratch_bytes_any_input(logn));
                // Units always have a solution with small F, G.
                if (&f == &inputs[0].first || &f == &inputs[1].first || &f == &inputs[2].first) {
                    ASSERT_TRUE(s.ok) << "logn " << logn;
                }
                if (s.ok) expect_equation(f, g, s.F, s.G, c);
                // The any-input scratch size is never what makes it fail.
                size_t m = size_t{1} << logn;
                std::vector<uint8_t> roomy(8 * kv::ntru::scratch_bytes_any_input(logn));
                std::vector<int16_t> F(m), G(m);
                bool ok = kv::ntru::solve(logn, f.data(), g.data(), c, 32767, F.data(), G.data(), roomy.data(),
                                          roomy.size());
                EXPECT_EQ(ok, s.ok) << "logn " << logn;
                std::vector<uint8_t> exact(kv::ntru::scratch_bytes_any_input(logn));
                EXPECT_NE(kv::ntru::solve_status(logn, f.data(), g.data(), c, 32767, F.data(), G.data(),
                                                 exact.data(), exact.size()),
                          kv::ntru::Status::kLimit);
                if (ok && s.ok) {
                    EXPECT_EQ(F, s.F);
                }
            }
        }
    }
}

// The solver's constant-time check is part of the key-generation checks
// (test_falcon_ct, test_hawk_ct): they run whole key generations of all four
// sets, and so the solver at every degree, on secret seeds under valgrind.

// HAWK's f, g: centred binomial of 8 (n = 512) or 16 (n = 1024) bits.
std::vector<int8_t> binomial(std::mt19937_64 &rng, size_t n, unsigned bits) {
    std::vector<int8_t> v(n);
    for (auto &x : v) {
        int s = 0;
        for (unsigned k = 0; k < bits; k++) s += static_cast<int>(rng() & 1);
        x = static_cast<int8_t>(s - static_cast<int>(bits / 2));
    }
    return v;
}

// Keys of the four families (f, g drawn like key generation draws them,
// before its other checks): every key solves, or has no solution (the
// degree-1 norms share a factor), or exceeds the fixed sizes of
// components/ntru/sizes.h, which makes key generation draw again; never an
// internal limit. Ill-conditioned f f* + g g* at a low degree (Reduce then
// needs many more rounds) are among them. The rate of redraws is printed
// and must stay rare.
TEST(NtruSolve, KeyFamiliesSolveOrRedrawRarely) {
    struct Family {
        const char *name;
        unsigned logn;
        int32_t c;
        int keys;
    } families[] = {
        {"falcon512", 9, 12289, 300}, {"hawk512", 9, 1, 300}, {"falcon1024", 10, 12289, 150}, {"hawk1024", 10, 1, 150}};
    std::mt19937_64 rng(2024);
    for (const Family &fam : families) {
        const size_t n = size_t{1} << fam.logn;
        ASSERT_NE(kv::ntru::fixed_sizes(fam.logn, fam.c), nullptr) << fam.name;
        std::vector<uint8_t> scratch(kv::ntru::scratch_bytes(fam.logn));
        const int keys = sanitized() ? 4 : fam.keys;
        int solved = 0, redraws = 0, no_solution = 0;
        for (int t = 0; t < keys;) {
            auto f = fam.c == 1 ? binomial(rng, n, fam.logn == 9 ? 8 : 16) : gauss(rng, n, falcon_sigma(fam.logn));
            auto g = fam.c == 1 ? binomial(rng, n, fam.logn == 9 ? 8 : 16) : gauss(rng, n, falcon_sigma(fam.logn));
            if (((std::accumulate(f.begin(), f.end(), 0) & std::accumulate(g.begin(), g.end(), 0)) & 1) == 0)
                continue;  // both callers reject an even resultant first
            t++;
            std::vector<int16_t> F(n, 0x5a5a), G(n, 0x5a5a);
            auto st = kv::ntru::solve_status(fam.logn, f.data(), g.data(), fam.c, 32767, F.data(), G.data(),
                                             scratch.data(), scratch.size());
            if (st == kv::ntru::Status::kOverflow) {
                redraws++;
                EXPECT_EQ(F, std::vector<int16_t>(n, 0x5a5a)) << fam.name;
                continue;
            }
            if (st == kv::ntru::Status::kNoSolution) {
                no_solution++;
                continue;
            }
            ASSERT_EQ(st, kv::ntru::Status::kOk) << fam.name;
            solved++;
            expect_equation(f, g, F, G, fam.c);
        }
        std::printf("%-10s %d keys: %d solved, %d redraws (%.1f %%), %d without solution\n", fam.name, keys, solved,
                    redraws, 100.0 * redraws / keys, no_solution);
        RecordProperty(std::string(fam.name) + "_redraw_permille", 1000 * redraws / keys);
        // Rates mean something over the full sample only; the sanitizer build's
        // four keys per family check the paths, not the rates.
        if (keys == fam.keys) {
            EXPECT_LE(redraws * 100, keys * 8) << fam.name;  // under 8 %
            EXPECT_GE(solved, keys * 85 / 100) << fam.name;
        }
    }
}

// Inputs beyond a family's fixed sizes take the redraw path: coefficients
// of Falcon's size under HAWK's sizes (the norm tower overflows), and the
// doubled f, g of a Falcon key (resultants 2^n times larger) under
// Falcon's; solve() refuses them without writing F, G, while the measured
// path (another c) solves the same Falcon-sized pair.
TEST(NtruSolve, OverflowOfFixedSizesRefuses) {
    std::mt19937_64 rng(77);
    for (unsigned logn : {9u, 10u}) {
        const size_t n = size_t{1} << logn;
        auto f = gauss(rng, n, falcon_sigma(logn)), g = gauss(rng, n, falcon_sigma(logn));
        f[0] = static_cast<int8_t>(f[0] + ((std::accumulate(f.begin(), f.end(), 0) & 1) == 0 ? 1 : 0));
        g[0] = static_cast<int8_t>(g[0] + ((std::accumulate(g.begin(), g.end(), 0) & 1) == 0 ? 1 : 0));
        std::vector<int8_t> f3(n), g3(n);
        for (size_t i = 0; i < n; i++) {
            f3[i] = static_cast<int8_t>(3 * f[i] > 127 ? 127 : 3 * f[i] < -127 ? -127 : 3 * f[i]);
            g3[i] = static_cast<int8_t>(3 * g[i] > 127 ? 127 : 3 * g[i] < -127 ? -127 : 3 * g[i]);
        }
        struct Case {
            const char *what;
            const std::vector<int8_t> &f, &g;
            int32_t c;
        } cases[] = {{"Falcon-sized under HAWK's sizes", f, g, 1}, {"tripled Falcon key", f3, g3, 12289}};
        for (const Case &cs : cases) {
            std::vector<uint8_t> scratch(kv::ntru::scratch_bytes(logn));
            std::vector<int16_t> F(n, 0x5a5a), G(n, 0x5a5a);
            EXPECT_EQ(kv::ntru::solve_status(logn, cs.f.data(), cs.g.data(), cs.c, 32767, F.data(), G.data(),
                                             scratch.data(), scratch.size()),
                      kv::ntru::Status::kOverflow)
                << cs.what << " logn " << logn;
            EXPECT_EQ(F, std::vector<int16_t>(n, 0x5a5a)) << cs.what;
            EXPECT_EQ(G, std::vector<int16_t>(n, 0x5a5a)) << cs.what;
            Solved s = run(logn, cs.f, cs.g, cs.c);
            EXPECT_FALSE(s.ok) << cs.what;
        }
        // The same Falcon-sized pair with c = 3 (no fixed sizes): measured
        // sizes, solved given the any-input scratch.
        Solved s = run(logn, f, g, 3, 32767, kv::ntru::scratch_bytes_any_input(logn));
        if (s.ok) expect_equation(f, g, s.F, s.G, 3);
    }
}

// The degree-1 extended GCD on small integers (exact check in 64 bits):
// coprime pairs give x*u - y*v = 1, others are rejected; covers the
// even-operand adjustment, units and equal values.
TEST(NtruXgcd, SmallIntegers) {
    std::mt19937_64 rng(3);
    std::vector<std::pair<int64_t, int64_t>> pairs = {{1, 1}, {1, 0}, {0, 1}, {0, 0}, {2, 1}, {1, 2}, {2, 4},
                                                      {3, 5}, {5, 3}, {7, 7}, {12345, 6789}, {1 << 28, 3},
                                                      {(1 << 28) - 1, (1 << 28) + 1}, {832040, 514229},
                                                      {536870911, 536870910}, {536870910, 268435455}};
    // Values below 2^29: x*u and y*v stay below 2^62.
    for (int i = 0; i < 2000; i++) pairs.push_back({static_cast<int64_t>(rng() >> 35), static_cast<int64_t>(rng() >> 35)});
    std::vector<uint8_t> mem(1 << 16);
    for (auto [x, y] : pairs) {
        kv::ntru::Arena arena(mem.data(), mem.size());
        kv::ntru::Limb xl[2], yl[2], u[3], v[3];
        kv::ntru::big_set_i64(xl, 2, x);
        kv::ntru::big_set_i64(yl, 2, y);
        auto st = kv::ntru::xgcd(u, v, 3, xl, yl, 2, 31, arena);
        if (std::gcd(x, y) != 1) {
            EXPECT_EQ(st, kv::ntru::Status::kNoSolution) << x << " " << y;
            continue;
        }
        ASSERT_EQ(st, kv::ntru::Status::kOk) << x << " " << y;
        int64_t uu = kv::ntru::big_shr_i64(u, 3, 0), vv = kv::ntru::big_shr_i64(v, 3, 0);
        EXPECT_EQ(x * uu - y * vv, 1) << x << " " << y;
        EXPECT_LE(std::abs(uu), 2 * (x + y) + 1);
        EXPECT_LE(std::abs(vv), 2 * (x + y) + 1);
    }
}

}  // namespace

namespace {

struct RefKey {
    std::string id;
    unsigned logn;
    int32_t c;
    std::vector<int8_t> f, g;
    std::vector<int16_t> F, G;  // empty when the source gives none
    std::string F2, G2;         // F mod 2, G mod 2 as bit strings, empty when absent
};

template <class T>
std::vector<T> parse_csv(const std::string &s) {
    std::vector<T> v;
    if (s == "-") return v;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) v.push_back(static_cast<T>(std::stol(item)));
    return v;
}

std::vector<RefKey> load_keys() {
    std::ifstream in("tests/vectors/ntru/ntru_keys.txt");
    std::vector<RefKey> keys;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;  // the generator's header
        std::stringstream ss(line);
        RefKey k;
        std::string f, g, F, G;
        ss >> k.id >> k.logn >> k.c >> f >> g >> F >> G >> k.F2 >> k.G2;
        k.f = parse_csv<int8_t>(f);
        k.g = parse_csv<int8_t>(g);
        k.F = parse_csv<int16_t>(F);
        k.G = parse_csv<int16_t>(G);
        if (k.F2 == "-") k.F2.clear();
        if (k.G2 == "-") k.G2.clear();
        keys.push_back(k);
    }
    return keys;
}

std::string parity(const std::vector<int16_t> &v) {
    std::string s;
    for (auto x : v) s += (x & 1) ? '1' : '0';
    return s;
}

// The reference keys of Falcon (c = q) and HAWK (c = 1): our reduced (F, G)
// must equal the reference's (all of F and G where given, else F mod 2 and
// G mod 2 from HAWK secret keys). Reduce's result is unique for exact final
// rounding, so identity is expected for every key.
TEST(NtruSolve, ReferenceKeys) {
    auto keys = load_keys();
    ASSERT_EQ(keys.size(), 436u);
    size_t stride = sanitized() ? 17 : 1;
    for (size_t i = 0; i < keys.size(); i += stride) {
        const RefKey &k = keys[i];
        size_t n = size_t{1} << k.logn;
        ASSERT_EQ(k.f.size(), n) << k.id;
        ASSERT_EQ(k.g.size(), n) << k.id;
        ASSERT_TRUE(!k.F.empty() || !k.F2.empty()) << k.id;
        Solved s = run(k.logn, k.f, k.g, k.c, k.c == 1 ? 127 : 32767);
        ASSERT_TRUE(s.ok) << k.id;
        expect_equation(k.f, k.g, s.F, s.G, k.c);
        if (!k.F.empty()) {
            EXPECT_EQ(s.F, k.F) << k.id;
        }
        if (!k.G.empty()) {
            EXPECT_EQ(s.G, k.G) << k.id;
        }
        if (!k.F2.empty()) {
            EXPECT_EQ(parity(s.F), k.F2) << k.id;
            EXPECT_EQ(parity(s.G), k.G2) << k.id;
        }
    }
}

}  // namespace
