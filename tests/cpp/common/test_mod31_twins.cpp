// The AVX2 kernels of the 31-bit-prime arithmetic (common/mod31.h) against
// their portable twins, bit for bit: NTT, inverse NTT, pointwise and scalar
// products for every transform size the AVX2 path takes (n = 16 ... 1024) and
// three primes, on zeros, single impulses (1 and p - 1) at every position,
// the extremes (all p - 1, alternating 0 / p - 1) and random residues. And,
// on whichever path is active, the entry points against the portable twins.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/cpu.h"
#include "common/mod31.h"
#include "common/native/x86_64/mod31_kernels.h"

namespace kv::mod31 {
namespace {

using Vec = std::vector<uint32_t>;

struct Table {
    Prime m;
    Vec gm, igm;
};

// Twiddle tables for logn <= 10 of three primes = 1 mod 2048 (the two HAWK
// primes and one of the NTRU solver's range).
std::vector<Table> tables() {
    std::vector<Table> out;
    for (uint32_t p : {2147473409u, 2147389441u, 2147352577u}) {
        Table t{make_prime(p), Vec(1024), Vec(1024)};
        const uint32_t zeta = root_2048(p);
        make_twiddles(t.gm.data(), 10, zeta, t.m);
        make_twiddles(t.igm.data(), 10, pow_mod(zeta, 2047, p), t.m);  // 1/zeta
        out.push_back(t);
    }
    return out;
}

std::vector<Vec> cases(size_t n, uint32_t p) {
    std::vector<Vec> out;
    out.emplace_back(n, 0);
    for (size_t i = 0; i < n; i++)
        for (uint32_t v : {1u, p - 1}) {
            Vec x(n, 0);
            x[i] = v;
            out.push_back(x);
        }
    out.emplace_back(n, p - 1);
    Vec alt(n);
    for (size_t i = 0; i < n; i++) alt[i] = i % 2 ? p - 1 : 0;
    out.push_back(alt);
    std::mt19937 rng(31);
    std::uniform_int_distribution<uint32_t> d(0, p - 1);
    for (int k = 0; k < 20; k++) {
        Vec x(n);
        for (auto &c : x) c = d(rng);
        out.push_back(x);
    }
    return out;
}

// Runs check(fast, portable, name) with the AVX2 kernels where built and
// detected, and with the dispatching entry points in any case.
template <class F>
void for_each_kernel_pair(F &&check) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::avx2_detected()) {
        check(ntt_avx2, intt_avx2, mul_pointwise_avx2, mul_scalar_avx2, "avx2");
    }
#endif
    check(ntt, intt, mul_pointwise, mul_scalar, "entry points");
}

TEST(Mod31Twins, TransformsMatchPortable) {
    for (const Table &t : tables()) {
        for (unsigned logn = 4; logn <= 10; logn++) {
            const size_t n = size_t{1} << logn;
            for (const Vec &in : cases(n, t.m.p)) {
                Vec want_f(in), want_i(in);
                ntt_portable(want_f.data(), logn, t.gm.data(), t.m);
                intt_portable(want_i.data(), logn, t.igm.data(), t.m);
                for_each_kernel_pair([&](auto f, auto fi, auto, auto, const char *name) {
                    Vec got_f(in), got_i(in);
                    f(got_f.data(), logn, t.gm.data(), t.m);
                    fi(got_i.data(), logn, t.igm.data(), t.m);
                    ASSERT_EQ(want_f, got_f) << name << " ntt p=" << t.m.p << " logn=" << logn;
                    ASSERT_EQ(want_i, got_i) << name << " intt p=" << t.m.p << " logn=" << logn;
                });
            }
        }
    }
}

TEST(Mod31Twins, ProductsMatchPortable) {
    // Lengths with and without a tail beyond whole registers.
    for (const Table &t : tables()) {
        for (size_t count : {size_t{1}, size_t{8}, size_t{1024}, size_t{1027}}) {
            const std::vector<Vec> cs = cases(count, t.m.p);
            for (size_t k = 0; k + 1 < cs.size(); k += 7) {
                const Vec &a = cs[k], &b = cs[cs.size() - 1 - k];
                Vec want(a);
                mul_pointwise_portable(want.data(), b.data(), count, t.m);
                for (uint32_t s : {0u, 1u, t.m.p - 1, t.m.r2}) {
                    Vec want_s(a);
                    mul_scalar_portable(want_s.data(), s, count, t.m);
                    for_each_kernel_pair([&](auto, auto, auto mp, auto ms, const char *name) {
                        Vec got(a), got_s(a);
                        mp(got.data(), b.data(), count, t.m);
                        ms(got_s.data(), s, count, t.m);
                        ASSERT_EQ(want, got) << name << " pointwise p=" << t.m.p << " count=" << count;
                        ASSERT_EQ(want_s, got_s) << name << " scalar p=" << t.m.p << " count=" << count;
                    });
                }
            }
        }
    }
}

TEST(Mod31Twins, TransformRoundTrip) {
    // intt(ntt(a)) = n a on the active path, for sizes on both sides of the
    // AVX2 threshold.
    const Table t = tables()[0];
    for (unsigned logn = 1; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        const Vec in = cases(n, t.m.p).back();
        Vec a(in);
        ntt(a.data(), logn, t.gm.data(), t.m);
        intt(a.data(), logn, t.igm.data(), t.m);
        // n a in Montgomery terms: mmul(a, n R^2 / R) = n a mod p.
        const uint32_t nm = mmul(static_cast<uint32_t>(n), t.m.r2, t.m);
        for (size_t i = 0; i < n; i++) ASSERT_EQ(a[i], mmul(in[i], nm, t.m)) << logn << " " << i;
    }
}

}  // namespace
}  // namespace kv::mod31
