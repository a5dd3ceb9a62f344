// The arithmetic modulo a 16-bit prime (common/modq16.h) for Falcon's
// q = 12289, HAWK's q = 61441 and a third prime, 18433: the AVX2 twins
// against the portable twins, bit for bit (NTT, inverse NTT, the transform
// with its slot products fused in, pointwise products and differences,
// widenings of signed bytes, the final scaling and centring) on zeros,
// impulses (1 and q - 1) at every position, q - 1 everywhere, 0 / q - 1 by
// each of the position bits 0 ... 4 (the extremes meet in every lane class
// of the regrouped blocks) and random residues; the dispatchers against the
// portable twins on whichever path is active, sizes below the AVX2
// thresholds included; and the products through the transforms against a
// schoolbook negacyclic product.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/modq16.h"
#include "common/modq16_impl.h"
#include "common/native/x86_64/kernels.h"
#include "tests/cpp/common/modq16_moduli.h"
#include "tests/cpp/common/twins.h"

// This test links no scheme: it instantiates the arithmetic for its moduli
// (the AVX2 twins in modq16_twins_avx2.cpp).
KV_MODQ16_INSTANTIATE(kv::modq16::test::FalconQ)
KV_MODQ16_INSTANTIATE(kv::modq16::test::HawkQ)
KV_MODQ16_INSTANTIATE(kv::modq16::test::OtherQ)

namespace kv::modq16 {
namespace {

using test::FalconQ;
using test::HawkQ;
using test::OtherQ;
using W = std::vector<uint16_t>;

template <class F>
void for_each_modulus(F &&f) {
    f.template operator()<FalconQ>();
    f.template operator()<HawkQ>();
    f.template operator()<OtherQ>();
}

template <class M>
std::vector<W> residue_cases(size_t n, uint64_t seed) {
    std::vector<W> out = twins::cases<uint16_t>(n, 0, static_cast<uint16_t>(M::q - 1), seed, 40);
    for (unsigned bit = 0; bit < 5; bit++)
        for (bool set : {false, true}) {
            W x(n);
            for (size_t i = 0; i < n; i++) x[i] = static_cast<uint16_t>((((i >> bit) & 1) != 0) == set ? M::q - 1 : 0);
            out.push_back(x);
        }
    return out;
}

// Signed bytes: every value at every position class, the extremes, random.
std::vector<std::vector<int8_t>> byte_cases(size_t n) {
    std::vector<std::vector<int8_t>> out = twins::cases<int8_t>(n, -128, 127, 30720, 8, 64);
    for (int shift = 0; shift < 256; shift += 37) {
        std::vector<int8_t> b(n);
        for (size_t i = 0; i < n; i++) b[i] = static_cast<int8_t>((i + static_cast<size_t>(shift)) % 256);
        out.push_back(b);
    }
    return out;
}

// The transforms (plain and fused) of the given twins against the portable
// ones, logn in [from, 10].
template <class M, class F, class FI, class FM, class FMS>
void check_transforms(F f, FI fi, FM fm, FMS fms, unsigned from) {
    for (unsigned logn = from; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        const std::vector<W> cases = residue_cases<M>(n, 61441 + logn);
        for (size_t c = 0; c < cases.size(); c++) {
            const W &in = cases[c];
            const W &other = cases[(c * 7 + 3) % cases.size()];
            const W &third = cases[(c * 5 + 1) % cases.size()];
            W wf(in), wi(in), gf(in), gi(in);
            ntt_portable<M>(wf.data(), logn);
            intt_portable<M>(wi.data(), logn);
            for (uint16_t v : wf) ASSERT_LT(v, M::q);
            f(gf.data(), logn);
            fi(gi.data(), logn);
            ASSERT_EQ(wf, gf) << "q=" << M::q << " ntt logn=" << logn << " case " << c;
            ASSERT_EQ(wi, gi) << "q=" << M::q << " intt logn=" << logn << " case " << c;
            // The transform with the slot products fused in, against the
            // portable steps one after the other (with a third case as d).
            W wm(in), wd(third), gm(in), ga(in), gd(third);
            ntt_portable<M>(wm.data(), logn);
            mul_pointwise_portable<M>(wm.data(), other.data(), n);
            sub_pointwise_portable<M>(wd.data(), wm.data(), n);
            W pm(in), pa(in), pd(third);
            ntt_mul_portable<M>(pm.data(), other.data(), logn);
            ntt_mul_sub_portable<M>(pa.data(), other.data(), pd.data(), logn);
            ASSERT_EQ(wm, pm) << "q=" << M::q << " portable ntt_mul logn=" << logn;
            ASSERT_EQ(wm, pa) << "q=" << M::q << " portable ntt_mul_sub (a) logn=" << logn;
            ASSERT_EQ(wd, pd) << "q=" << M::q << " portable ntt_mul_sub (d) logn=" << logn;
            fm(gm.data(), other.data(), logn);
            fms(ga.data(), other.data(), gd.data(), logn);
            ASSERT_EQ(wm, gm) << "q=" << M::q << " ntt_mul logn=" << logn << " case " << c;
            ASSERT_EQ(wm, ga) << "q=" << M::q << " ntt_mul_sub (a) logn=" << logn << " case " << c;
            ASSERT_EQ(wd, gd) << "q=" << M::q << " ntt_mul_sub (d) logn=" << logn << " case " << c;
        }
    }
}

// Pointwise products and differences for counts in steps of `step`.
template <class M, class FM, class FS>
void check_pointwise(FM fm, FS fs, size_t step) {
    for (size_t count = step; count <= 1024; count = count * 2 + (step == 1 ? 1 : 0)) {
        const std::vector<W> cases = residue_cases<M>(count, 5 + count);
        for (size_t c = 0; c < cases.size(); c++) {
            const W &a = cases[c], &b = cases[(c * 7 + 3) % cases.size()];
            W wm(a), ws(a), gm(a), gs(a);
            mul_pointwise_portable<M>(wm.data(), b.data(), count);
            sub_pointwise_portable<M>(ws.data(), b.data(), count);
            fm(gm.data(), b.data(), count);
            fs(gs.data(), b.data(), count);
            ASSERT_EQ(wm, gm) << "q=" << M::q << " mul count=" << count << " case " << c;
            ASSERT_EQ(ws, gs) << "q=" << M::q << " sub count=" << count << " case " << c;
        }
    }
}

// The widenings (also in place) for n in steps of `step`, and the final
// centring for logn in [from, 10] on every residue and random blocks.
template <class M, class L8, class LL, class LU, class CS>
void check_widening_and_centring(L8 l8, LL ll, LU lu, CS cs, size_t step, unsigned from) {
    for (size_t n = step; n <= 1024; n = n * 2 + (step == 1 ? 1 : 0)) {
        for (const auto &b : byte_cases(n)) {
            W want(n), got(n, 0x5A5A), lower(n), upper(n);
            load8_portable<M>(want.data(), b.data(), n);
            for (size_t i = 0; i < n; i++) ASSERT_EQ(to_signed<M>(want[i]), b[i]);
            l8(got.data(), b.data(), n);
            std::memcpy(lower.data(), b.data(), n);
            std::memcpy(reinterpret_cast<uint8_t *>(upper.data()) + n, b.data(), n);
            ll(lower.data(), n);
            lu(upper.data(), n);
            ASSERT_EQ(want, got) << "q=" << M::q << " load8 n=" << n;
            ASSERT_EQ(want, lower) << "q=" << M::q << " load8_lower n=" << n;
            ASSERT_EQ(want, upper) << "q=" << M::q << " load8_upper n=" << n;
        }
    }
    for (unsigned logn = from; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        std::vector<W> residues = residue_cases<M>(n, 7 + logn);
        for (size_t base = 0; base < M::q; base += n) {
            W x(n);
            for (size_t i = 0; i < n; i++) x[i] = static_cast<uint16_t>((base + i) % M::q);
            if (logn == 10 || base < 4 * n) residues.push_back(x);
        }
        for (const W &x : residues) {
            W want(x), got(x);
            centre_scaled_portable<M>(want.data(), logn);
            cs(got.data(), logn);
            ASSERT_EQ(want, got) << "q=" << M::q << " centre_scaled logn=" << logn;
        }
    }
}

KV_TWIN_TEST(Modq16Twins, Transforms) {
    for_each_modulus([]<class M>() {
        check_transforms<M>(ntt_avx2<M>, intt_avx2<M>, ntt_mul_avx2<M>, ntt_mul_sub_avx2<M>, 7);
    });
}

KV_TWIN_TEST(Modq16Twins, Pointwise) {
    for_each_modulus([]<class M>() { check_pointwise<M>(mul_pointwise_avx2<M>, sub_pointwise_avx2<M>, 16); });
}

KV_TWIN_TEST(Modq16Twins, WideningAndCentring) {
    for_each_modulus([]<class M>() {
        check_widening_and_centring<M>(load8_avx2<M>, load8_lower_avx2<M>, load8_upper_avx2<M>,
                                       centre_scaled_avx2<M>, 16, 4);
    });
}

TEST(Modq16Dispatch, MatchesPortable) {
    for_each_modulus([]<class M>() {
        check_transforms<M>(ntt<M>, intt<M>, ntt_mul<M>, ntt_mul_sub<M>, 1);
        check_pointwise<M>(mul_pointwise<M>, sub_pointwise<M>, 1);
        check_widening_and_centring<M>(load8<M>, load8_lower<M>, load8_upper<M>, centre_scaled<M>, 1, 1);
    });
}

// a b modulo (x^n + 1, q) from the schoolbook product.
template <class M>
W schoolbook(const W &a, const W &b) {
    const size_t n = a.size();
    std::vector<int64_t> r(n, 0);
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) {
            const int64_t v = int64_t{a[i]} * b[j];
            if (i + j < n) {
                r[i + j] += v;
            } else {
                r[i + j - n] -= v;
            }
        }
    W out(n);
    for (size_t i = 0; i < n; i++) out[i] = static_cast<uint16_t>(((r[i] % M::q) + M::q) % M::q);
    return out;
}

// Products through the transforms on the active path, as the schemes form
// them: a b = intt(ntt(a) o ntt(b)) scaled (each slot product carries 1/R,
// TABLES.scale[logn] = R^2 / 2^logn takes out both factors); and
// intt_to_signed, the same centred. Also intt(ntt(a)) = 2^logn a.
TEST(Modq16Dispatch, ProductsThroughTheTransforms) {
    for_each_modulus([]<class M>() {
        std::mt19937 rng(M::q);
        for (unsigned logn : {1u, 4u, 7u, 9u, 10u}) {
            const size_t n = size_t{1} << logn;
            for (int k = 0; k < 3; k++) {
                W a(n), b(n);
                for (size_t i = 0; i < n; i++) {
                    a[i] = static_cast<uint16_t>(k == 0 ? M::q - 1 : rng() % M::q);
                    b[i] = static_cast<uint16_t>(k == 0 ? M::q - 1 : rng() % M::q);
                }
                const W want = schoolbook<M>(a, b);
                W ta(a), tb(b);
                ntt<M>(tb.data(), logn);
                ntt_mul<M>(ta.data(), tb.data(), logn);
                W tc(ta);
                intt<M>(ta.data(), logn);
                for (auto &v : ta) v = static_cast<uint16_t>(mmul<M>(v, TABLES<M>.scale[logn]));
                ASSERT_EQ(want, ta) << "q=" << M::q << " logn=" << logn << " case " << k;
                intt_to_signed<M>(tc.data(), logn);
                for (size_t i = 0; i < n; i++)
                    ASSERT_EQ(static_cast<int16_t>(tc[i]), to_signed<M>(want[i])) << "q=" << M::q << " i=" << i;
                W rt(a);
                ntt<M>(rt.data(), logn);
                intt<M>(rt.data(), logn);
                for (size_t i = 0; i < n; i++) ASSERT_EQ(rt[i], (uint64_t{a[i]} << logn) % M::q) << "q=" << M::q;
            }
        }
    });
}

// The scalar arithmetic against plain integer arithmetic on every residue
// of one argument (and the inverse on every residue).
TEST(Modq16, ScalarArithmetic) {
    for_each_modulus([]<class M>() {
        std::mt19937 rng(M::q + 1);
        const uint32_t q = M::q, rinv = pow_mod(M::r, q - 2, q);
        for (uint32_t a = 0; a < q; a++) {
            const uint32_t b = a % 3 == 0 ? q - 1 - a : rng() % q;
            ASSERT_EQ(mmul<M>(a, b), uint64_t{a} * b % q * rinv % q) << a << " " << b;
            ASSERT_EQ(add<M>(a, b), (a + b) % q);
            ASSERT_EQ(sub<M>(a, b), (a + q - b) % q);
            ASSERT_EQ(mmul<M>(a, inverse<M>(a)), a == 0 ? 0 : M::r) << a;
        }
        for (int32_t x = -static_cast<int32_t>(q) + 1; x < static_cast<int32_t>(q); x++) {
            const uint16_t v = from_signed<M>(x);
            ASSERT_EQ(v, static_cast<uint32_t>((x + static_cast<int32_t>(q)) % static_cast<int32_t>(q)));
            if (2 * x <= static_cast<int32_t>(q) && 2 * x > -static_cast<int32_t>(q)) {
                ASSERT_EQ(to_signed<M>(v), x);
            }
        }
    });
}

}  // namespace
}  // namespace kv::modq16
