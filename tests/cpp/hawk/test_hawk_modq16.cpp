// The 16-bit arithmetic modulo q = 61441 of HAWK signing
// (components/hawk/modq16.h): the AVX2 NTT (also with the slot products
// fused in), inverse NTT and pointwise kernels against their portable twins
// (zeros, q - 1 everywhere, impulses at every position, 0 / q - 1 by
// position bit, random residues; n = 32 ... 1024, the AVX2 transforms from
// n = 128); the products through the NTT against a schoolbook negacyclic
// product of small signed polynomials, at the extreme coefficients HAWK
// signing can reach (f, g at +-b/2, d at the norm bound's corners); the
// widenings of signed bytes (in place too) and the final centring against
// their portable twins.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "components/hawk/modq16.h"
#include "components/hawk/native/x86_64/modq16_kernels.h"

namespace kv::hawk::q16 {
namespace {

using W = std::vector<uint16_t>;

TEST(HawkModQ16, KernelsMatchPortable) {
    std::mt19937 rng(61441);
    for (unsigned logn = 5; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        std::vector<W> cases = {W(n, 0), W(n, static_cast<uint16_t>(Q - 1))};
        for (size_t i = 0; i < n; i++)
            for (uint16_t v : {uint16_t{1}, static_cast<uint16_t>(Q - 1)}) {
                W x(n, 0);
                x[i] = v;
                cases.push_back(x);
            }
        // 0 and q - 1 by the bits 0 ... 4 of the position: the extremes
        // meet in every lane class of the narrow layers' regrouped blocks.
        for (unsigned bit = 0; bit < 5; bit++)
            for (bool set : {false, true}) {
                W x(n);
                for (size_t i = 0; i < n; i++) x[i] = static_cast<uint16_t>((((i >> bit) & 1) != 0) == set ? Q - 1 : 0);
                cases.push_back(x);
            }
        for (int k = 0; k < 40; k++) {
            W x(n);
            for (auto &c : x) c = static_cast<uint16_t>(rng() % Q);
            cases.push_back(x);
        }
        for (size_t c = 0; c < cases.size(); c++) {
            const W &in = cases[c];
            const W &other = cases[(c * 7 + 3) % cases.size()];
            W wf(in), wi(in), wm(in), ws(in);
            ntt_portable(wf.data(), logn);
            intt_portable(wi.data(), logn);
            mul_pointwise_portable(wm.data(), other.data(), n);
            sub_pointwise_portable(ws.data(), other.data(), n);
            for (uint16_t v : wf) ASSERT_LT(v, Q);
            auto check = [&](auto f, auto fi, auto fm, auto fs, const char *name) {
                W gf(in), gi(in), gm(in), gs(in);
                f(gf.data(), logn);
                fi(gi.data(), logn);
                fm(gm.data(), other.data(), n);
                fs(gs.data(), other.data(), n);
                ASSERT_EQ(wf, gf) << name << " ntt logn=" << logn << " case " << c;
                ASSERT_EQ(wi, gi) << name << " intt logn=" << logn << " case " << c;
                ASSERT_EQ(wm, gm) << name << " mul logn=" << logn << " case " << c;
                ASSERT_EQ(ws, gs) << name << " sub logn=" << logn << " case " << c;
            };
            check(ntt, intt, mul_pointwise, sub_pointwise, "entry point");
            // The transform with the slot products fused in: against the
            // portable steps one after the other (with a third case as d).
            const W &third = cases[(c * 5 + 1) % cases.size()];
            W fm(in), fd(third);
            ntt_portable(fm.data(), logn);
            mul_pointwise_portable(fm.data(), other.data(), n);
            sub_pointwise_portable(fd.data(), fm.data(), n);
            auto check_fused = [&](auto fmul, auto fmulsub, const char *name) {
                W gm(in), ga(in), gd(third);
                fmul(gm.data(), other.data(), logn);
                fmulsub(ga.data(), other.data(), gd.data(), logn);
                ASSERT_EQ(fm, gm) << name << " ntt_mul logn=" << logn << " case " << c;
                ASSERT_EQ(fm, ga) << name << " ntt_mul_sub (a) logn=" << logn << " case " << c;
                ASSERT_EQ(fd, gd) << name << " ntt_mul_sub (d) logn=" << logn << " case " << c;
            };
            check_fused(ntt_mul_portable, ntt_mul_sub_portable, "portable");
            check_fused(ntt_mul, ntt_mul_sub, "entry point");
#if KV_HAVE_AVX2_KERNELS
            if (cpu::avx2_detected()) {
                // The AVX2 transforms take logn >= 7 (the entry points keep
                // the portable ones below that).
                if (logn >= 7) {
                    check(q16_ntt_avx2, q16_intt_avx2, q16_mul_pointwise_avx2, q16_sub_pointwise_avx2, "avx2");
                    check_fused(q16_ntt_mul_avx2, q16_ntt_mul_sub_avx2, "avx2");
                } else {
                    check(ntt_portable, intt_portable, q16_mul_pointwise_avx2, q16_sub_pointwise_avx2, "avx2");
                }
            }
#endif
        }
    }
}

// The widenings and the final centring against their portable twins: every
// byte value at every position class, the byte extremes, random bytes; every
// residue (in blocks of 1024) and random blocks for the centring.
TEST(HawkModQ16, WideningAndCentringMatchPortable) {
    std::mt19937 rng(30720);
    for (unsigned logn = 4; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        std::vector<std::vector<int8_t>> bytes;
        for (int v : {0, -128, 127, -1, 1}) bytes.emplace_back(n, static_cast<int8_t>(v));
        for (int shift = 0; shift < 256; shift += 37) {
            std::vector<int8_t> b(n);
            for (size_t i = 0; i < n; i++) b[i] = static_cast<int8_t>((i + static_cast<size_t>(shift)) % 256);
            bytes.push_back(b);
        }
        for (int k = 0; k < 8; k++) {
            std::vector<int8_t> b(n);
            for (auto &x : b) x = static_cast<int8_t>(rng());
            bytes.push_back(b);
        }
        for (const auto &b : bytes) {
            W want(n), got(n), lower(n), upper(n);
            load8_portable(want.data(), b.data(), n);
            load8(got.data(), b.data(), n);
            std::memcpy(lower.data(), b.data(), n);
            std::memcpy(reinterpret_cast<uint8_t *>(upper.data()) + n, b.data(), n);
            load8_lower(lower.data(), n);
            load8_upper(upper.data(), n);
            ASSERT_EQ(want, got) << "load8 logn=" << logn;
            ASSERT_EQ(want, lower) << "load8_lower logn=" << logn;
            ASSERT_EQ(want, upper) << "load8_upper logn=" << logn;
#if KV_HAVE_AVX2_KERNELS
            if (cpu::avx2_detected()) {
                W g(n);
                q16_load8_avx2(g.data(), b.data(), n);
                ASSERT_EQ(want, g) << "avx2 load8 logn=" << logn;
                std::memcpy(g.data(), b.data(), n);
                q16_load8_lower_avx2(g.data(), n);
                ASSERT_EQ(want, g) << "avx2 load8_lower logn=" << logn;
                std::memcpy(reinterpret_cast<uint8_t *>(g.data()) + n, b.data(), n);
                q16_load8_upper_avx2(g.data(), n);
                ASSERT_EQ(want, g) << "avx2 load8_upper logn=" << logn;
            }
#endif
        }
        std::vector<W> residues = {W(n, 0), W(n, static_cast<uint16_t>(Q - 1))};
        for (size_t base = 0; base < Q; base += n) {
            W x(n);
            for (size_t i = 0; i < n; i++) x[i] = static_cast<uint16_t>((base + i) % Q);
            if (logn == 10 || base < 4 * n) residues.push_back(x);
        }
        for (int k = 0; k < 8; k++) {
            W x(n);
            for (auto &v : x) v = static_cast<uint16_t>(rng() % Q);
            residues.push_back(x);
        }
        for (const W &x : residues) {
            W want(x), got(x);
            centre_scaled_portable(want.data(), logn);
            centre_scaled(got.data(), logn);
            ASSERT_EQ(want, got) << "centre_scaled logn=" << logn;
#if KV_HAVE_AVX2_KERNELS
            if (cpu::avx2_detected()) {
                W g(x);
                q16_centre_scaled_avx2(g.data(), logn);
                ASSERT_EQ(want, g) << "avx2 centre_scaled logn=" << logn;
            }
#endif
        }
    }
}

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
    load8(A.data(), f.data(), n);
    load8(B.data(), d1.data(), n);
    load8(C.data(), g.data(), n);
    load8(D.data(), d0.data(), n);
    for (W *x : {&A, &B, &C, &D}) ntt(x->data(), logn);
    mul_pointwise(A.data(), B.data(), n);
    mul_pointwise(C.data(), D.data(), n);
    sub_pointwise(A.data(), C.data(), n);
    intt_to_signed(A.data(), logn);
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
                int64_t r = exact[i] % static_cast<int64_t>(Q);
                if (r > static_cast<int64_t>(Q / 2)) r -= Q;
                if (r < -static_cast<int64_t>(Q / 2)) r += Q;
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
        load8(want.data(), src.data(), n);
        std::memcpy(lower.data(), src.data(), n);
        std::memcpy(reinterpret_cast<uint8_t *>(upper.data()) + n, src.data(), n);
        load8_lower(lower.data(), n);
        load8_upper(upper.data(), n);
        EXPECT_EQ(want, lower) << n;
        EXPECT_EQ(want, upper) << n;
        for (size_t i = 0; i < n; i++) ASSERT_EQ(to_signed(want[i]), src[i]);
    }
}

}  // namespace
}  // namespace kv::hawk::q16
