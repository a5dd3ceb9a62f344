// HAWK signing's w1 = f d1 - g d0 modulo q = 61441 (components/hawk/modq16.h,
// the arithmetic of common/modq16.h instantiated by the HAWK component; its
// twins are compared in tests/cpp/common/test_modq16_twins.cpp): the
// products through the NTT against a schoolbook negacyclic product of small
// signed polynomials, at the extreme coefficients HAWK signing can reach
// (f, g at +-b/2, d at the norm bound's corners), and the in-place
// widenings of the signed bytes of d0 and d1.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "components/hawk/modq16.h"

namespace kv::hawk {
namespace {

using W = std::vector<uint16_t>;
using namespace modq16;

// a b - c d modulo x^n + 1, exactly.
std::vector<int64_t> schoolbook(const std::vector<int8_t> &a, const std::vector<int8_t> &b,
                                const std::vector<int8_t> &c, const std::vector<int8_t> &d) {
    const size_t n = a.size();
    std::vector<int64_t> r(n, 0);
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) {
            const int64_t v = int64_t{a[i]} * b[j] - int64_t{c[i]} * d[j];
            if (i + j < n) {
                r[i + j] += v;
            } else {
                r[i + j - n] -= v;
            }
        }
    return r;
}

// f d1 - g d0 through the transforms, as HAWK signing computes it.
std::vector<int16_t> through_ntt(unsigned logn, const std::vector<int8_t> &f, const std::vector<int8_t> &d1,
                                 const std::vector<int8_t> &g, const std::vector<int8_t> &d0) {
    const size_t n = size_t{1} << logn;
    W A(n), B(n), C(n), D(n);
    load8<ModQ>(A.data(), f.data(), n);
    load8<ModQ>(B.data(), d1.data(), n);
    load8<ModQ>(C.data(), g.data(), n);
    load8<ModQ>(D.data(), d0.data(), n);
    for (W *x : {&A, &B, &C, &D}) ntt<ModQ>(x->data(), logn);
    mul_pointwise<ModQ>(A.data(), B.data(), n);
    mul_pointwise<ModQ>(C.data(), D.data(), n);
    sub_pointwise<ModQ>(A.data(), C.data(), n);
    intt_to_signed<ModQ>(A.data(), logn);
    std::vector<int16_t> out(n);
    std::memcpy(out.data(), A.data(), 2 * n);
    return out;
}

TEST(HawkModQ16, ProductsAreExactModQ) {
    std::mt19937 rng(5);
    for (unsigned logn : {5u, 9u, 10u}) {
        const size_t n = size_t{1} << logn;
        const int half_b = logn >= 9 ? static_cast<int>(n / 128) : 4;
        for (int k = 0; k < 6; k++) {
            std::vector<int8_t> f(n), g(n), d0(n), d1(n);
            for (size_t i = 0; i < n; i++) {
                // k = 0: all at the extremes of the same sign (the largest
                // coefficient sums); k = 1: alternating; others random.
                f[i] = static_cast<int8_t>(k == 0 ? half_b : k == 1 ? (i & 1 ? half_b : -half_b)
                                                                      : static_cast<int>(rng() % (2 * half_b + 1)) - half_b);
                g[i] = static_cast<int8_t>(k == 0 ? -half_b : static_cast<int>(rng() % (2 * half_b + 1)) - half_b);
                d0[i] = static_cast<int8_t>(k == 0 ? 27 : static_cast<int>(rng() % 55) - 27);
                d1[i] = static_cast<int8_t>(k == 0 ? 27 : static_cast<int>(rng() % 55) - 27);
            }
            const auto exact = schoolbook(f, d1, g, d0);
            const auto got = through_ntt(logn, f, d1, g, d0);
            for (size_t i = 0; i < n; i++) {
                int64_t r = exact[i] % static_cast<int64_t>(ModQ::q);
                if (r > static_cast<int64_t>(ModQ::q / 2)) r -= ModQ::q;
                if (r < -static_cast<int64_t>(ModQ::q / 2)) r += ModQ::q;
                ASSERT_EQ(got[i], r) << "logn=" << logn << " case " << k << " i=" << i;
            }
        }
    }
}

TEST(HawkModQ16, WideningInPlace) {
    for (size_t n : {size_t{32}, size_t{512}, size_t{1024}}) {
        std::vector<int8_t> src(n);
        for (size_t i = 0; i < n; i++) src[i] = static_cast<int8_t>((i * 37 + 11) % 256 - 128);
        W want(n), lower(n), upper(n);
        load8<ModQ>(want.data(), src.data(), n);
        std::memcpy(lower.data(), src.data(), n);
        std::memcpy(reinterpret_cast<uint8_t *>(upper.data()) + n, src.data(), n);
        load8_lower<ModQ>(lower.data(), n);
        load8_upper<ModQ>(upper.data(), n);
        EXPECT_EQ(want, lower) << n;
        EXPECT_EQ(want, upper) << n;
        for (size_t i = 0; i < n; i++) ASSERT_EQ(to_signed<ModQ>(want[i]), src[i]);
    }
}

}  // namespace
}  // namespace kv::hawk
