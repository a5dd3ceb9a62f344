// The kernels of HAWK verification in 10n bytes, AVX2 twins and
// dispatchers, against their portable twins (identical values and
// verdicts): Golomb-Rice decoding of random valid encodings for the three
// field shapes (q00, q01, s1 of both sizes), at byte-aligned and unaligned
// starts, and of corrupted ones (random bits, cut short, over-long unary
// codes); the Q-norm's adjoint-pair kernels, sums and batched inversion on
// zeros, impulses, p - 1 everywhere and random residues (with a zero slot at
// each end for the inversion) for both primes; the in-place widenings and
// w = h - 2 s on zeros, impulses, the int16 extremes and random entries.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "components/hawk/golomb_rice.h"
#include "components/hawk/modp.h"
#include "components/hawk/native/x86_64/kernels.h"
#include "components/hawk/norm_pairs.h"
#include "components/hawk/params.h"
#include "components/hawk/widen.h"
#include "tests/cpp/common/twins.h"

namespace kv::hawk {
namespace {

// One field's coding: k values in [-2^L, 2^L), each with a sign bit, low raw bits and a unary code
// for the rest. With low = 5 and L = 9, the value 511 takes 1 + 5 bits plus 15 zeros and a closing
// one, 22 bits.
struct Shape {
    size_t k;
    unsigned low, L;
};

// Two parameter sets times three fields. q00 equals its own adjoint, so only its first n/2
// coefficients are coded.
std::vector<Shape> shapes() {
    std::vector<Shape> out;
    for (const Params *P : {&HAWK512, &HAWK1024}) {
        out.push_back({P->n / 2, P->low00, P->high00});
        out.push_back({P->n, P->low01, P->high01});
        out.push_back({P->n, P->low_s1, P->high_s1});
    }
    return out;
}

// What a caller can observe of a decoder: the verdict, the bit position it leaves the reader at,
// and the values.
struct Decoded {
    bool ok;
    size_t end;
    std::vector<int16_t> a;
};

using Decode = bool (*)(BitReader &, int16_t *, size_t, unsigned, unsigned);

// skip counts bits, not bytes, so the decoder can be started in the middle of a byte.
Decoded run(Decode f, const std::vector<uint8_t> &buf, size_t skip, const Shape &s) {
    BitReader r(buf.data(), buf.size());
    r.advance(skip);
    Decoded d{false, 0, std::vector<int16_t>(s.k, 0)};
    d.ok = f(r, d.a.data(), s.k, s.low, s.L);
    d.end = r.bit_pos();
    if (!d.ok) d.a.assign(s.k, 0);  // values after a failure are unspecified
    return d;
}

// After a rejection only the verdicts have to agree. After a success the end position counts as
// well as the values, since whatever is read next from the same reader starts there.
void expect_twins(Decode f, const std::vector<uint8_t> &buf, size_t skip, const Shape &s, const char *what) {
    const Decoded want = run(gr_decode_portable, buf, skip, s);
    const Decoded got = run(f, buf, skip, s);
    ASSERT_EQ(want.ok, got.ok) << what << " k=" << s.k << " low=" << s.low << " skip=" << skip;
    if (want.ok) {
        ASSERT_EQ(want.a, got.a) << what;
        ASSERT_EQ(want.end, got.end) << what;
    }
}

// The fixed seed makes a failing case repeatable. Corrupted inputs are judged by agreement with
// the portable twin alone, while valid ones must also give back the encoded values.
void check_gr_decode(Decode f) {
    std::mt19937 rng(2024);
    for (const Shape &s : shapes()) {
        const int32_t lim = int32_t{1} << s.L;
        for (int c = 0; c < 24; c++) {
            // Values: small (the usual), at the limits, or spread over the range.
            std::vector<int16_t> v(s.k);
            for (auto &x : v) {
                const uint32_t pick = rng() % 8;
                // Of eight picks, one is the largest value, one the smallest, two are uniform over
                // the range and four lie in [-32, 31]. With L = 9 the limits are 511 and -512,
                // which both need the longest unary code.
                x = static_cast<int16_t>(pick == 0   ? lim - 1
                                         : pick == 1 ? -lim
                                         : pick < 4  ? static_cast<int32_t>(rng() % (2 * lim)) - lim
                                                     : static_cast<int32_t>(rng() % 64) - 32);
            }
            for (size_t skip : {size_t{0}, size_t{8}, size_t{3}}) {
                std::vector<uint8_t> buf(s.k * 4 + 64, 0);
                BitWriter w(buf.data(), buf.size());
                // Zero bits fill the gap that run() skips, so that the encoding starts exactly at
                // bit skip.
                if (skip) w.put_bits(0, static_cast<unsigned>(skip));
                gr_encode(w, v.data(), s.k, s.low);
                w.flush();
                ASSERT_FALSE(w.overflow());
                const size_t used = (w.bit_pos() + 7) / 8;
                // At the exact length a decoder that loads whole words has nothing to read past
                // the last code. The slack bytes are zero.
                buf.resize(c % 3 == 0 ? used : used + static_cast<size_t>(c));  // exact length, or with slack
                expect_twins(f, buf, skip, s, "valid");
                // Agreement alone would pass if both twins were wrong in the same way, so the
                // portable result is also held against the source values.
                const Decoded d = run(gr_decode_portable, buf, skip, s);
                ASSERT_TRUE(d.ok);
                ASSERT_EQ(d.a, v);
                // Cut short, one flipped bit, a run of zeros in the unary part.
                std::vector<uint8_t> cut(buf.begin(), buf.begin() + static_cast<long>(used - 1 - (c % 4)));
                // Between one and four bytes of the encoding are gone: c = 5 keeps used - 2 bytes.
                expect_twins(f, cut, skip, s, "cut");
                std::vector<uint8_t> flip(buf);
                // The flipped bit may yield another valid vector, or fall in the skipped bits and
                // change nothing, so no failure is demanded here.
                flip[rng() % used] ^= static_cast<uint8_t>(1u << (rng() % 8));
                expect_twins(f, flip, skip, s, "flipped");
                std::vector<uint8_t> zeros(buf);
                // Signs and low parts fill the first k (low + 1) bits, so this lands just inside
                // the unary part. For k = 512, low = 5, skip = 3 it is 3075 / 8 + 1 = 385, plus 0
                // to 7. The five cleared bytes make 40 zeros in a row, far more than the 15 that
                // 511 needs at L = 9.
                const size_t from = (skip + s.k * (s.low + 1)) / 8 + 1 + rng() % 8;
                for (size_t i = from; i < from + 5 && i < zeros.size(); i++) zeros[i] = 0;
                expect_twins(f, zeros, skip, s, "zero run");
            }
        }
        // Random bytes.
        for (int c = 0; c < 40; c++) {
            // ORing two random words sets a bit with probability 3/4, so a unary code averages 4/3
            // bits and many of these buffers can decode to the end instead of failing early.
            std::vector<uint8_t> buf(s.k * 2);
            for (auto &b : buf) b = static_cast<uint8_t>(rng() | rng());  // mostly ones: codes end early
            expect_twins(f, buf, 0, s, "random");
        }
    }
}

KV_TWIN_TEST(HawkStreamed, GolombRiceDecoding) { check_gr_decode(gr_decode_avx2); }

TEST(HawkStreamedDispatch, GolombRiceDecoding) { check_gr_decode(gr_decode); }

using W = std::vector<uint32_t>;

// The kernels under test, filled by position. dot and pairs_dot have the same type, so swapping
// them in an initializer would still compile.
struct NormPairs {
    void (*sq_add)(uint32_t *, const uint32_t *, size_t, const ModP &);
    uint32_t (*dot)(const uint32_t *, const uint32_t *, size_t, const ModP &);
    uint32_t (*pairs_dot)(const uint32_t *, const uint32_t *, size_t, const ModP &);
    void (*cross)(uint32_t *, const uint32_t *, uint32_t *, size_t, const ModP &);
    bool (*inverse)(const uint32_t *, uint32_t *, size_t, const ModP &);
};

// Results are compared as raw words, not modulo p: a twin returning p where the other returns 0
// fails.
void check_norm_pairs(const NormPairs &k) {
    for (const ModP *m : {&MODP1, &MODP2}) {
        for (size_t n : {size_t{16}, size_t{512}, size_t{1024}}) {
            // Impulses in the first 32 slots and at the end (they meet their
            // adjoint slot n - 1 - i), the rest of twins::cases in full.
            const std::vector<W> cs = twins::cases<uint32_t>(n, 0, m->p - 1, 17 + n, 6, 32);
            for (size_t c = 0; c < cs.size(); c++) {
                // Mixes the cases so that operands differ: c = 0 takes case 0 for A, case 3 for B
                // and the last one for C.
                const W &A = cs[c], &B = cs[(c * 7 + 3) % cs.size()], &C = cs[cs.size() - 1 - c];
                // sq_add updates its first argument and cross rewrites its first and third, so
                // each twin needs its own copies of the inputs.
                W C1(C), Y1(A), V1(B);
                pairs_sq_add_portable(C1.data(), A.data(), n, *m);
                pairs_cross_portable(Y1.data(), C.data(), V1.data(), n, *m);
                const uint32_t d1 = dot_mont_portable(A.data(), B.data(), n, *m);
                const uint32_t e1 = pairs_dot_portable(A.data(), B.data(), n, *m);
                W C2(C), Y2(A), V2(B);
                k.sq_add(C2.data(), A.data(), n, *m);
                k.cross(Y2.data(), C.data(), V2.data(), n, *m);
                ASSERT_EQ(C1, C2) << "pairs_sq_add case " << c;
                ASSERT_EQ(Y1, Y2) << "pairs_cross case " << c;
                ASSERT_EQ(V1, V2) << "pairs_cross case " << c;
                ASSERT_EQ(d1, k.dot(A.data(), B.data(), n, *m)) << "dot_mont case " << c;
                ASSERT_EQ(e1, k.pairs_dot(A.data(), B.data(), n, *m)) << "pairs_dot case " << c;
                // The inversion of nonzero slots (zeros made 1), and with one
                // zero slot at either end.
                W Q(A);
                // m->one is 1 in Montgomery form. Zeros must go because a single one makes the
                // batch inversion fail.
                for (auto &v : Q) v = v == 0 ? m->one : v;
                for (int zero = 0; zero < 3; zero++) {
                    W Z(Q);
                    if (zero == 1) Z[0] = 0;
                    if (zero == 2) Z[n - 1] = 0;
                    W I1(n), I2(n);
                    const bool ok1 = batch_inverse_portable(Z.data(), I1.data(), n, *m);
                    ASSERT_EQ(ok1, zero == 0);
                    if (ok1) {
                        // Checks the portable inverses themselves: the Montgomery product of a
                        // slot and its inverse is one in Montgomery form.
                        for (size_t i = 0; i < n; i++) ASSERT_EQ(mod31::mmul(Z[i], I1[i], *m), m->one);
                    }
                    // On failure only the verdict is compared, not the output words.
                    ASSERT_EQ(ok1, k.inverse(Z.data(), I2.data(), n, *m)) << "batch_inverse case " << c;
                    if (ok1) {
                        ASSERT_EQ(I1, I2) << "batch_inverse case " << c;
                    }
                }
            }
        }
    }
}

KV_TWIN_TEST(HawkStreamed, NormPairs) {
    check_norm_pairs({pairs_sq_add_avx2, dot_mont_avx2, pairs_dot_avx2, pairs_cross_avx2, batch_inverse_avx2});
}

TEST(HawkStreamedDispatch, NormPairs) {
    check_norm_pairs({pairs_sq_add, dot_mont, pairs_dot, pairs_cross, batch_inverse});
}

struct Widenings {
    void (*residues)(uint32_t *, size_t, uint32_t);
    void (*shift)(int32_t *, size_t, unsigned);
    void (*w_from_s)(int16_t *, const uint8_t *, size_t);
    void (*w0)(uint32_t *, const int16_t *, const uint8_t *, size_t, size_t, uint32_t);
};

// h holds one bit per coefficient, n / 8 bytes, and is all zeros, all ones or random in turn.
void check_widenings(const Widenings &k) {
    std::mt19937 rng(3);
    for (size_t n : {size_t{16}, size_t{512}, size_t{1024}}) {
        const auto cs = twins::cases<int16_t>(n, INT16_MIN, INT16_MAX, 3 + n, 8, 64);
        for (size_t c = 0; c < cs.size(); c++) {
            const std::vector<int16_t> &src = cs[c];
            std::vector<uint8_t> h(n / 8);
            for (auto &b : h) b = static_cast<uint8_t>(c % 3 == 0 ? 0 : c % 3 == 1 ? 0xFF : rng());
            auto residues = [&](void (*f)(uint32_t *, size_t, uint32_t)) {
                W a(n);
                // The n source values sit in the lower half of the buffer that receives the n wide
                // ones. Writing entry i destroys sources 2i and 2i + 1, so a kernel going upwards
                // would lose sources 2 and 3 when it writes entry 1.
                std::memcpy(a.data(), src.data(), 2 * n);
                f(a.data(), n, MODP1.p);
                return a;
            };
            auto shifted = [&](void (*f)(int32_t *, size_t, unsigned), unsigned sh) {
                std::vector<int32_t> a(n);
                std::memcpy(a.data(), src.data(), 2 * n);
                f(a.data(), n, sh);
                return a;
            };
            const W r1 = residues(widen16_residues_portable);
            // Ties the portable twin to the source: -1 becomes p - 1 and must read back as -1.
            for (size_t i = 0; i < n; i++) ASSERT_EQ(mod31::to_signed(r1[i], MODP1.p), src[i]);
            ASSERT_EQ(r1, residues(k.residues)) << "widen16_residues case " << c;
            // Shift 0 is plain sign extension, 19 pushes high bits out for large entries, and 31
            // keeps only the lowest bit: -3 becomes INT32_MIN. The expected value is shifted as
            // unsigned so that it wraps modulo 2^32.
            for (unsigned sh : {0u, 19u, 31u}) {
                const std::vector<int32_t> s1 = shifted(widen16_shift_portable, sh);
                for (size_t i = 0; i < n; i++)
                    ASSERT_EQ(s1[i], static_cast<int32_t>(static_cast<uint32_t>(src[i]) << sh));
                ASSERT_EQ(s1, shifted(k.shift, sh)) << "widen16_shift " << sh << " case " << c;
            }
            // At the extremes h - 2 s does not fit in 16 bits (s = 32767 gives -65534 for h = 0),
            // and the twins must still store the same words.
            std::vector<int16_t> w1(src), w2(src);
            w_from_s_portable(w1.data(), h.data(), n);
            k.w_from_s(w2.data(), h.data(), n);
            ASSERT_EQ(w1, w2) << "w_from_s case " << c;
            // Each start is a multiple of 8, hence a byte boundary of h. For n = 16 the starts are
            // 0, 8 and 8. src and h are passed whole, while the output holds only the count
            // entries from there on.
            for (size_t from : {size_t{0}, n / 2, n - 8}) {
                const size_t count = n - from;
                W z1(count), z2(count);
                w0_residues_portable(z1.data(), src.data(), h.data(), from, count, MODP2.p);
                k.w0(z2.data(), src.data(), h.data(), from, count, MODP2.p);
                ASSERT_EQ(z1, z2) << "w0_residues from " << from << " case " << c;
            }
        }
    }
}

KV_TWIN_TEST(HawkStreamed, Widenings) {
    check_widenings({widen16_residues_avx2, widen16_shift_avx2, w_from_s_avx2, w0_residues_avx2});
}

// The same checks through the functions that choose a twin at run time.
TEST(HawkStreamedDispatch, Widenings) {
    check_widenings({widen16_residues, widen16_shift, w_from_s, w0_residues});
}

}  // namespace
}  // namespace kv::hawk
