// The AVX2 twins of the 31-bit-prime arithmetic (common/mod31.h) against
// their portable twins, bit for bit: NTT, inverse NTT, pointwise and scalar
// products for every transform size the AVX2 twins take (n = 16 ... 1024)
// and three primes, on zeros, impulses (1 and p - 1) at every position, the
// extremes (all p - 1, alternating 0 / p - 1) and random residues. And, on
// whichever path is active, the dispatchers against the portable twins
// (sizes below the AVX2 threshold and products with a tail included).
#include <gtest/gtest.h>

#include <vector>

#include "common/mod31.h"
#include "common/native/x86_64/kernels.h"
#include "tests/cpp/common/twins.h"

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

std::vector<Vec> cases(size_t n, uint32_t p) { return twins::cases<uint32_t>(n, 0, p - 1, 31); }

// The transforms of f (ntt, intt) against the portable twins for logn in
// [from, 10].
template <class F, class FI>
void check_transforms(F f, FI fi, unsigned from) {
    for (const Table &t : tables()) {
        for (unsigned logn = from; logn <= 10; logn++) {
            const size_t n = size_t{1} << logn;
            for (const Vec &in : cases(n, t.m.p)) {
                Vec want_f(in), want_i(in), got_f(in), got_i(in);
                ntt_portable(want_f.data(), logn, t.gm.data(), t.m);
                intt_portable(want_i.data(), logn, t.igm.data(), t.m);
                f(got_f.data(), logn, t.gm.data(), t.m);
                fi(got_i.data(), logn, t.igm.data(), t.m);
                ASSERT_EQ(want_f, got_f) << "ntt p=" << t.m.p << " logn=" << logn;
                ASSERT_EQ(want_i, got_i) << "intt p=" << t.m.p << " logn=" << logn;
            }
        }
    }
}

// The products of mp (pointwise) and ms (scalar) against the portable twins,
// for lengths with and without a tail beyond whole registers.
template <class MP, class MS>
void check_products(MP mp, MS ms) {
    for (const Table &t : tables()) {
        for (size_t count : {size_t{1}, size_t{8}, size_t{1024}, size_t{1027}}) {
            const std::vector<Vec> cs = cases(count, t.m.p);
            for (size_t k = 0; k + 1 < cs.size(); k += 7) {
                const Vec &a = cs[k], &b = cs[cs.size() - 1 - k];
                Vec want(a), got(a);
                mul_pointwise_portable(want.data(), b.data(), count, t.m);
                mp(got.data(), b.data(), count, t.m);
                ASSERT_EQ(want, got) << "pointwise p=" << t.m.p << " count=" << count;
                for (uint32_t s : {0u, 1u, t.m.p - 1, t.m.r2}) {
                    Vec want_s(a), got_s(a);
                    mul_scalar_portable(want_s.data(), s, count, t.m);
                    ms(got_s.data(), s, count, t.m);
                    ASSERT_EQ(want_s, got_s) << "scalar p=" << t.m.p << " count=" << count;
                }
            }
        }
    }
}

KV_TWIN_TEST(Mod31Twins, Transforms) { check_transforms(ntt_avx2, intt_avx2, 4); }

KV_TWIN_TEST(Mod31Twins, Products) { check_products(mul_pointwise_avx2, mul_scalar_avx2); }

TEST(Mod31Dispatch, MatchesPortable) {
    check_transforms(ntt, intt, 1);
    check_products(mul_pointwise, mul_scalar);
}

TEST(Mod31Dispatch, TransformRoundTrip) {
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
