// The kernels of HAWK verification in 10n bytes against their portable
// twins (identical values and verdicts): Golomb-Rice decoding of random
// valid encodings for the three field shapes (q00, q01, s1 of both sizes),
// at byte-aligned and unaligned starts, and of corrupted ones (random bits,
// cut short, over-long unary codes); the Q-norm's adjoint-pair kernels,
// sums and batched inversion (with a zero slot at each end) for both primes;
// the in-place widenings and w = h - 2 s at the int16 extremes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "components/hawk/golomb_rice.h"
#include "components/hawk/modp.h"
#include "components/hawk/native/x86_64/golomb_kernels.h"
#include "components/hawk/native/x86_64/norm_pairs_kernels.h"
#include "components/hawk/native/x86_64/widen_kernels.h"
#include "components/hawk/norm_pairs.h"
#include "components/hawk/params.h"
#include "components/hawk/widen.h"

namespace kv::hawk {
namespace {

struct Shape {
    size_t k;
    unsigned low, L;
};

std::vector<Shape> shapes() {
    std::vector<Shape> out;
    for (const Params *P : {&HAWK512, &HAWK1024}) {
        out.push_back({P->n / 2, P->low00, P->high00});
        out.push_back({P->n, P->low01, P->high01});
        out.push_back({P->n, P->low_s1, P->high_s1});
    }
    return out;
}

struct Decoded {
    bool ok;
    size_t end;
    std::vector<int16_t> a;
};

Decoded run(bool (*f)(BitReader &, int16_t *, size_t, unsigned, unsigned), const std::vector<uint8_t> &buf,
            size_t skip, const Shape &s) {
    BitReader r(buf.data(), buf.size());
    r.advance(skip);
    Decoded d{false, 0, std::vector<int16_t>(s.k, 0)};
    d.ok = f(r, d.a.data(), s.k, s.low, s.L);
    d.end = r.bit_pos();
    if (!d.ok) d.a.assign(s.k, 0);  // values after a failure are unspecified
    return d;
}

void expect_twins(const std::vector<uint8_t> &buf, size_t skip, const Shape &s, const char *what) {
    const Decoded want = run(gr_decode_portable, buf, skip, s);
    auto check = [&](auto f, const char *name) {
        const Decoded got = run(f, buf, skip, s);
        ASSERT_EQ(want.ok, got.ok) << name << " " << what << " k=" << s.k << " low=" << s.low << " skip=" << skip;
        if (want.ok) {
            ASSERT_EQ(want.a, got.a) << name << " " << what;
            ASSERT_EQ(want.end, got.end) << name << " " << what;
        }
    };
    check(gr_decode, "entry point");
#if KV_HAVE_AVX2_KERNELS
    if (cpu::avx2_detected()) check(gr_decode_bmi2, "bmi2");
#endif
}

TEST(HawkStreamed, GolombRiceDecodingMatchesPortable) {
    std::mt19937 rng(2024);
    for (const Shape &s : shapes()) {
        const int32_t lim = int32_t{1} << s.L;
        for (int c = 0; c < 24; c++) {
            // Values: small (the usual), at the limits, or spread over the range.
            std::vector<int16_t> v(s.k);
            for (auto &x : v) {
                const uint32_t pick = rng() % 8;
                x = static_cast<int16_t>(pick == 0   ? lim - 1
                                         : pick == 1 ? -lim
                                         : pick < 4  ? static_cast<int32_t>(rng() % (2 * lim)) - lim
                                                     : static_cast<int32_t>(rng() % 64) - 32);
            }
            for (size_t skip : {size_t{0}, size_t{8}, size_t{3}}) {
                std::vector<uint8_t> buf(s.k * 4 + 64, 0);
                BitWriter w(buf.data(), buf.size());
                if (skip) w.put_bits(0, static_cast<unsigned>(skip));
                gr_encode(w, v.data(), s.k, s.low);
                w.flush();
                ASSERT_FALSE(w.overflow());
                const size_t used = (w.bit_pos() + 7) / 8;
                buf.resize(c % 3 == 0 ? used : used + static_cast<size_t>(c));  // exact length, or with slack
                expect_twins(buf, skip, s, "valid");
                const Decoded d = run(gr_decode_portable, buf, skip, s);
                ASSERT_TRUE(d.ok);
                ASSERT_EQ(d.a, v);
                // Cut short, one flipped bit, a run of zeros in the unary part.
                std::vector<uint8_t> cut(buf.begin(), buf.begin() + static_cast<long>(used - 1 - (c % 4)));
                expect_twins(cut, skip, s, "cut");
                std::vector<uint8_t> flip(buf);
                flip[rng() % used] ^= static_cast<uint8_t>(1u << (rng() % 8));
                expect_twins(flip, skip, s, "flipped");
                std::vector<uint8_t> zeros(buf);
                const size_t from = (skip + s.k * (s.low + 1)) / 8 + 1 + rng() % 8;
                for (size_t i = from; i < from + 5 && i < zeros.size(); i++) zeros[i] = 0;
                expect_twins(zeros, skip, s, "zero run");
            }
        }
        // Random bytes.
        for (int c = 0; c < 40; c++) {
            std::vector<uint8_t> buf(s.k * 2);
            for (auto &b : buf) b = static_cast<uint8_t>(rng() | rng());  // mostly ones: codes end early
            expect_twins(buf, 0, s, "random");
        }
    }
}

using W = std::vector<uint32_t>;

TEST(HawkStreamed, NormPairKernelsMatchPortable) {
    std::mt19937 rng(17);
    for (const ModP *m : {&MODP1, &MODP2}) {
        for (size_t n : {size_t{16}, size_t{512}, size_t{1024}}) {
            auto rnd = [&] {
                W x(n);
                for (auto &v : x) v = rng() % m->p;
                return x;
            };
            for (int c = 0; c < 6; c++) {
                W A = rnd(), B = rnd(), C = rnd();
                if (c == 1) A.assign(n, m->p - 1), B.assign(n, m->p - 1);
                W C1(C), C2(C);
                pairs_sq_add_portable(C1.data(), A.data(), n, *m);
                W Y1(A), V1(B), Y2(A), V2(B);
                pairs_cross_portable(Y1.data(), C.data(), V1.data(), n, *m);
                const uint32_t d1 = dot_mont_portable(A.data(), B.data(), n, *m);
                const uint32_t e1 = pairs_dot_portable(A.data(), B.data(), n, *m);
                W Q(A);
                if (c == 2) Q[0] = 0;
                if (c == 3) Q[n - 1] = 0;
                W I1(n), I2(n);
                const bool ok1 = batch_inverse_portable(Q.data(), I1.data(), n, *m);
                ASSERT_EQ(ok1, c != 2 && c != 3);
                if (ok1) {
                    for (size_t i = 0; i < n; i++) ASSERT_EQ(mod31::mmul(Q[i], I1[i], *m), m->one);
                }
                auto check = [&](auto sq, auto dot, auto pd, auto cross, auto inv, const char *name) {
                    W c2(C), y2(A), v2(B), i2(n);
                    sq(c2.data(), A.data(), n, *m);
                    cross(y2.data(), C.data(), v2.data(), n, *m);
                    ASSERT_EQ(C1, c2) << name;
                    ASSERT_EQ(Y1, y2) << name;
                    ASSERT_EQ(V1, v2) << name;
                    ASSERT_EQ(d1, dot(A.data(), B.data(), n, *m)) << name;
                    ASSERT_EQ(e1, pd(A.data(), B.data(), n, *m)) << name;
                    ASSERT_EQ(ok1, inv(Q.data(), i2.data(), n, *m)) << name;
                    if (ok1) {
                        ASSERT_EQ(I1, i2) << name;
                    }
                };
                check(pairs_sq_add, dot_mont, pairs_dot, pairs_cross, batch_inverse, "entry point");
#if KV_HAVE_AVX2_KERNELS
                if (cpu::avx2_detected())
                    check(pairs_sq_add_avx2, dot_mont_avx2, pairs_dot_avx2, pairs_cross_avx2, batch_inverse_avx2,
                          "avx2");
#endif
            }
        }
    }
}

TEST(HawkStreamed, WideningsMatchPortable) {
    std::mt19937 rng(3);
    for (size_t n : {size_t{16}, size_t{512}, size_t{1024}}) {
        std::vector<int16_t> src(n);
        for (size_t i = 0; i < n; i++)
            src[i] = static_cast<int16_t>(i % 5 == 0 ? INT16_MIN : i % 5 == 1 ? INT16_MAX : static_cast<int>(rng() % 65536) - 32768);
        std::vector<uint8_t> h(n / 8);
        for (auto &b : h) b = static_cast<uint8_t>(rng());
        auto residues = [&](void (*f)(uint32_t *, size_t, uint32_t)) {
            W a(n);
            std::memcpy(a.data(), src.data(), 2 * n);
            f(a.data(), n, MODP1.p);
            return a;
        };
        auto shifted = [&](void (*f)(int32_t *, size_t, unsigned)) {
            std::vector<int32_t> a(n);
            std::memcpy(a.data(), src.data(), 2 * n);
            f(a.data(), n, 19);
            return a;
        };
        const W r1 = residues(widen16_residues_portable);
        const std::vector<int32_t> s1 = shifted(widen16_shift_portable);
        for (size_t i = 0; i < n; i++) {
            ASSERT_EQ(mod31::to_signed(r1[i], MODP1.p), src[i]);
            ASSERT_EQ(s1[i], static_cast<int32_t>(static_cast<uint32_t>(src[i]) << 19));
        }
        std::vector<int16_t> s(src), w1(src);
        for (auto &x : s) x = static_cast<int16_t>(x / 4);  // |s| small enough for h - 2 s
        w1 = s;
        w_from_s_portable(w1.data(), h.data(), n);
        W z1(n / 2);
        w0_residues_portable(z1.data(), s.data(), h.data(), n / 2, n / 2, MODP2.p);
        auto check = [&](auto wr, auto ws, auto wf, auto w0, const char *name) {
            ASSERT_EQ(r1, residues(wr)) << name;
            ASSERT_EQ(s1, shifted(ws)) << name;
            std::vector<int16_t> w2(s);
            wf(w2.data(), h.data(), n);
            ASSERT_EQ(w1, w2) << name;
            W z2(n / 2);
            w0(z2.data(), s.data(), h.data(), n / 2, n / 2, MODP2.p);
            ASSERT_EQ(z1, z2) << name;
        };
        check(widen16_residues, widen16_shift, w_from_s, w0_residues, "entry point");
#if KV_HAVE_AVX2_KERNELS
        if (cpu::avx2_detected()) check(widen16_residues_avx2, widen16_shift_avx2, w_from_s_avx2, w0_residues_avx2, "avx2");
#endif
    }
}

}  // namespace
}  // namespace kv::hawk
