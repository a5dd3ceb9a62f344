// ML-DSA's AVX2 kernels against their portable twins (bit-identical outputs):
// NTT, inverse NTT, pointwise and row products on zero inputs, single
// impulses at every position, the extremes of the input bounds and random
// in-bound inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "components/mldsa/native/x86_64/kernels.h"
#include "components/mldsa/ntt.h"
#include "components/mldsa/params.h"

namespace kv::mldsa {
namespace {

using Vec = std::vector<int32_t>;

// The inputs of one kernel with coefficients bounded by |x| <= bound.
std::vector<Vec> cases(int32_t bound, size_t len) {
    std::vector<Vec> out;
    out.emplace_back(len, 0);
    for (size_t i = 0; i < 256; i++)
        for (int32_t v : {int32_t{1}, bound, -bound}) {
            Vec x(len, 0);
            x[i] = v;
            out.push_back(x);
        }
    out.emplace_back(len, bound);
    out.emplace_back(len, -bound);
    Vec alt(len);
    for (size_t i = 0; i < len; i++) alt[i] = i % 2 ? bound : -bound;
    out.push_back(alt);
    std::mt19937 rng(204);
    std::uniform_int_distribution<int32_t> d(-bound, bound);
    for (int n = 0; n < 100; n++) {
        Vec x(len);
        for (auto &c : x) c = d(rng);
        out.push_back(x);
    }
    return out;
}

#if KV_HAVE_AVX2_KERNELS
#define KV_NEED_AVX2() \
    if (!cpu::avx2_detected()) GTEST_SKIP() << "no AVX2 on this processor"

TEST(MldsaTwins, Ntt) {
    KV_NEED_AVX2();
    for (const Vec &x : cases(Q - 1, 256)) {
        Vec a = x, b = x;
        ntt_kernel_portable(a.data());
        ntt_kernel_avx2(b.data());
        ASSERT_EQ(a, b);
    }
}

TEST(MldsaTwins, InverseNtt) {
    KV_NEED_AVX2();
    for (const Vec &x : cases(Q - 1, 256)) {
        Vec a = x, b = x;
        invntt_kernel_portable(a.data());
        invntt_kernel_avx2(b.data());
        ASSERT_EQ(a, b);
    }
}

TEST(MldsaTwins, PointwiseProduct) {
    KV_NEED_AVX2();
    // |a_i b_i| < 2^31 q: a up to 9q (an NTT output) against b up to q - 1.
    const auto as = cases(9 * Q - 1, 256), bs = cases(Q - 1, 256);
    for (size_t k = 0; k < as.size(); k++) {
        const Vec &a = as[k], &b = bs[bs.size() - 1 - k];
        Vec p(256), v(256);
        pointwise_kernel_portable(p.data(), a.data(), b.data());
        pointwise_kernel_avx2(v.data(), a.data(), b.data());
        ASSERT_EQ(p, v) << k;
    }
}

TEST(MldsaTwins, RowProduct) {
    KV_NEED_AVX2();
    // Seven terms of |a b| < 7 (q - 1)^2 < 2^31 q.
    for (int n : {1, 4, 5, 7}) {
        const auto as = cases(Q - 1, 256 * static_cast<size_t>(n));
        for (size_t k = 0; k < as.size(); k++) {
            const Vec &a = as[k], &b = as[(k * 7 + 3) % as.size()];
            Vec p(256), v(256);
            row_product_kernel_portable(p.data(), a.data(), b.data(), n);
            row_product_kernel_avx2(v.data(), a.data(), b.data(), n);
            ASSERT_EQ(p, v) << n << " " << k;
        }
    }
}
#endif

// Whatever path is active: the inverse undoes the forward transform up to the
// Montgomery factor (one pointwise product by 1 removes it).
TEST(MldsaTwins, InverseUndoesForward) {
    for (const Vec &x : cases(Q - 1, 256)) {
        Vec a = x;
        ntt_kernel(a.data());
        for (auto &c : a) c %= Q;
        invntt_kernel(a.data());
        Vec one(256, 1);
        pointwise_kernel(a.data(), a.data(), one.data());
        for (size_t i = 0; i < 256; i++) ASSERT_EQ(((a[i] - x[i]) % Q + Q) % Q, 0) << i;
    }
}

}  // namespace
}  // namespace kv::mldsa
