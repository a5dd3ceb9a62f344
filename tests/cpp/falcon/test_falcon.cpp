// Falcon internals: the FFT against schoolbook products, the division modulo
// q, the encodings,
// SamplerZ and a whole signature against the Falcon specification's trace
// vectors, the known-answer keys, the sk-interop block, and the signing
// interface's draws, keys it refuses and the attached layout (what every
// entry point leaves in its outputs: tests/cpp/common/test_sign_contract.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/sign_api.h"
#include "components/falcon/codec.h"
#include "components/falcon/falcon.h"
#include "components/falcon/ffsampling.h"
#include "components/falcon/fft.h"
#include "components/falcon/hash_to_point.h"
#include "components/falcon/modq.h"
#include "components/falcon/prng.h"
#include "components/falcon/sampler.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"

using namespace kv::falcon;
using kv::test::Json;
using kv::test::unhex;

namespace {

const std::string VEC = "tests/vectors/falcon/";
const Params *const SETS[2] = {&FALCON512, &FALCON1024};

bool sanitized() { return std::getenv("KV_SANITIZED") != nullptr; }

// Negacyclic schoolbook product over the integers.
std::vector<int64_t> mul_schoolbook(const std::vector<int64_t> &a, const std::vector<int64_t> &b) {
    size_t n = a.size();
    std::vector<int64_t> c(n, 0);
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) {
            int64_t p = a[i] * b[j];
            if (i + j < n) c[i + j] += p; else c[i + j - n] -= p;
        }
    return c;
}

std::vector<int64_t> ints(const Json &j) {
    std::vector<int64_t> v;
    for (const Json &x : j.list()) v.push_back(x.i64());
    return v;
}

std::vector<int64_t> ints(const std::string &line) {
    std::vector<int64_t> v;
    std::istringstream in(line);
    int64_t x;
    while (in >> x) v.push_back(x);
    return v;
}

}  // namespace

// ---------------------------------------------------------------- FFT / NTT

TEST(FalconFft, ProductsSplitMergeRoundTrip) {
    std::mt19937_64 rng(1);
    for (unsigned logn = 1; logn <= 10; logn++) {
        const size_t n = size_t{1} << logn;
        std::vector<int64_t> a(n), b(n);
        for (size_t j = 0; j < n; j++) {
            a[j] = static_cast<int64_t>(rng() % 255) - 127;
            b[j] = static_cast<int64_t>(rng() % 63) - 31;
        }
        std::vector<double> fa(a.begin(), a.end()), fb(b.begin(), b.end());
        fft(fa.data(), logn);
        fft(fb.data(), logn);
        // split: FFT of the even and odd coefficients
        if (logn >= 1) {
            std::vector<double> f0(n / 2 ? n / 2 : 1), f1(n / 2 ? n / 2 : 1), back(n);
            split_fft(f0.data(), f1.data(), fa.data(), logn);
            merge_fft(back.data(), f0.data(), f1.data(), logn);
            for (size_t j = 0; j < n; j++) EXPECT_NEAR(back[j], fa[j], 1e-9) << logn;
            if (logn >= 2) ifft(f0.data(), logn - 1), ifft(f1.data(), logn - 1);
            for (size_t j = 0; j < n / 2; j++) {
                EXPECT_NEAR(f0[j], static_cast<double>(a[2 * j]), 1e-9) << logn;
                EXPECT_NEAR(f1[j], static_cast<double>(a[2 * j + 1]), 1e-9) << logn;
            }
        }
        std::vector<double> prod = fa, adjp = fa;
        poly_mul_fft(prod.data(), fb.data(), logn);
        ifft(prod.data(), logn);
        auto ref = mul_schoolbook(a, b);
        for (size_t j = 0; j < n; j++) ASSERT_EQ(fpr_rint(prod[j]), ref[j]) << logn << " " << j;
        // adj(b): b_0 - b_{n-1} x - ... - b_1 x^{n-1}
        std::vector<int64_t> badj(n);
        badj[0] = b[0];
        for (size_t j = 1; j < n; j++) badj[j] = -b[n - j];
        poly_muladj_fft(adjp.data(), fb.data(), logn);
        ifft(adjp.data(), logn);
        ref = mul_schoolbook(a, badj);
        for (size_t j = 0; j < n; j++) ASSERT_EQ(fpr_rint(adjp[j]), ref[j]) << logn;
        ifft(fa.data(), logn);
        for (size_t j = 0; j < n; j++) ASSERT_NEAR(fa[j], static_cast<double>(a[j]), 1e-9);
    }
}

TEST(FalconFft, SelfAdjointSplitMatchesGeneralSplit) {
    for (unsigned logn : {2u, 5u, 9u, 10u}) {
        const size_t n = size_t{1} << logn, hn = n / 2;
        std::vector<int64_t> a(n);
        std::mt19937_64 rng(logn);
        for (auto &x : a) x = static_cast<int64_t>(rng() % 61) - 30;
        // d = a adj(a) is self-adjoint; its FFT is real.
        std::vector<double> fa(a.begin(), a.end()), zero(n, 0.0), d(hn), full(n, 0.0);
        fft(fa.data(), logn);
        poly_norm2_fft(d.data(), fa.data(), zero.data(), logn);
        for (size_t j = 0; j < hn; j++) full[j] = d[j];
        std::vector<double> g0(hn), g1(hn), s0(hn / 2 ? hn / 2 : 1), s1(hn);
        split_fft(g0.data(), g1.data(), full.data(), logn);
        split_fft_selfadj(s0.data(), s1.data(), d.data(), logn);
        for (size_t j = 0; j < hn / 2; j++) {
            EXPECT_DOUBLE_EQ(s0[j], g0[j]);
            EXPECT_NEAR(g0[j + hn / 2], 0.0, 1e-6);
        }
        for (size_t j = 0; j < hn; j++) EXPECT_DOUBLE_EQ(s1[j], g1[j]);
    }
}

// The division of the public-key computation (h = g / f through the NTT of
// common/modq16.h, whose products tests/cpp/common/test_modq16_twins.cpp
// checks): out den = num modulo (x^n + 1, q) for den = 1 + x and random
// small den, n = 4, 512 and 1024; -1 for den = 0.
TEST(FalconModq, Division) {
    std::mt19937 rng(7);
    for (unsigned logn : {2u, 9u, 10u}) {
        const size_t n = size_t{1} << logn;
        for (int k = 0; k < 4; k++) {
            std::vector<int8_t> num(n), den(n, 0);
            for (auto &x : num) x = static_cast<int8_t>(static_cast<int>(rng() % 255) - 127);
            if (k == 0) {
                den[0] = den[1] = 1;  // 1 + x
            } else {
                for (auto &x : den) x = static_cast<int8_t>(static_cast<int>(rng() % 31) - 15);
            }
            std::vector<uint16_t> out(n), tmp(2 * n);
            if (modq_div_small(out.data(), num.data(), den.data(), logn, tmp.data()) != 0) {
                ASSERT_NE(k, 0) << "1 + x is invertible";
                continue;  // a random den may have a zero slot
            }
            for (uint16_t v : out) ASSERT_LT(v, Q);
            std::vector<int64_t> o(out.begin(), out.end()), d(den.begin(), den.end());
            const auto p = mul_schoolbook(o, d);
            for (size_t j = 0; j < n; j++)
                ASSERT_EQ(((p[j] % Q) + Q) % Q, ((num[j] % int64_t{Q}) + Q) % Q) << "logn " << logn << " j " << j;
        }
    }
    std::vector<int8_t> one(512, 0), zero(512, 0);
    one[0] = 1;
    std::vector<uint16_t> inv(512), tmp(1024);
    EXPECT_EQ(modq_div_small(inv.data(), one.data(), zero.data(), 9, tmp.data()), -1);
}

// ---------------------------------------------------------------- encodings

TEST(FalconCodec, PublicKeyAndS2Examples) {
    for (const Params *p : SETS) {
        Json v = Json::load(VEC + "falcon" + std::to_string(p->n) + "-vectors.json");
        const Json &ex = v["public_key_coefficients_example"];
        auto pk = ex["pk"].bytes();
        ASSERT_EQ(pk.size(), p->pk_bytes);
        std::vector<uint16_t> h(p->n);
        ASSERT_EQ(modq_decode(h.data(), p->logn, pk.data() + 1, pk.size() - 1), pk.size() - 1);
        auto want = ints(ex["h"]);
        for (size_t j = 0; j < p->n; j++) ASSERT_EQ(h[j], want[j]);
        std::vector<uint8_t> again(pk.size() - 1);
        ASSERT_EQ(modq_encode(again.data(), h.data(), p->logn), again.size());
        EXPECT_EQ(0, std::memcmp(again.data(), pk.data() + 1, again.size()));

        // s2 of the named valid case: decode, re-encode to the same bytes.
        const Json &s2ex = v["_s2_example"];
        const Json *sigcase = nullptr;
        for (const Json &c : v["valid"].list())
            if (c["id"].s() == s2ex["case"].s()) sigcase = &c;
        ASSERT_NE(sigcase, nullptr);
        auto sig = (*sigcase)["sig_unpadded"].bytes();
        std::vector<int16_t> s2(p->n);
        size_t used = comp_decode(s2.data(), p->logn, sig.data() + 41, sig.size() - 41);
        ASSERT_EQ(used, sig.size() - 41);
        auto s2want = ints(s2ex["s2"]);
        for (size_t j = 0; j < p->n; j++) ASSERT_EQ(s2[j], s2want[j]);
        std::vector<uint8_t> comp(p->comp_bytes());
        ASSERT_EQ(comp_encode(comp.data(), comp.size(), s2.data(), p->logn), used);
        EXPECT_EQ(0, std::memcmp(comp.data(), sig.data() + 41, used));
        EXPECT_EQ((*sigcase)["compressed_len"].i64(), static_cast<int64_t>(used));
    }
}

TEST(FalconCodec, CompressionBoundsAndUniqueness) {
    const unsigned logn = 9;
    std::vector<int16_t> s(512, 0), out(512);
    std::vector<uint8_t> buf(2000);
    s[0] = 2047;
    s[1] = -2047;
    s[2] = -1;
    size_t len = comp_encode(buf.data(), buf.size(), s.data(), logn);
    ASSERT_GT(len, 0u);
    ASSERT_EQ(comp_decode(out.data(), logn, buf.data(), len), len);
    EXPECT_EQ(out, s);
    EXPECT_EQ(comp_decode(out.data(), logn, buf.data(), len - 1), 0u);  // runs out of bytes
    s[0] = 2048;
    EXPECT_EQ(comp_encode(buf.data(), buf.size(), s.data(), logn), 0u);
    s[0] = 0;
    // all zeros: 512 codes of 9 bits = 576 bytes; 575 bytes do not suffice
    std::vector<int16_t> z(512, 0);
    EXPECT_EQ(comp_encode(buf.data(), 575, z.data(), logn), 0u);
    len = comp_encode(buf.data(), 576, z.data(), logn);
    ASSERT_EQ(len, 576u);
    buf[0] |= 0x80;  // "-0"
    EXPECT_EQ(comp_decode(out.data(), logn, buf.data(), len), 0u);
    // signed small values: the excluded pattern is refused
    int8_t v[512], w[512];
    for (int j = 0; j < 512; j++) v[j] = static_cast<int8_t>((j % 63) - 31);
    uint8_t enc[384];
    ASSERT_EQ(trim_i8_encode(enc, sizeof enc, v, logn, 6), 384u);
    ASSERT_EQ(trim_i8_decode(w, logn, 6, enc, sizeof enc), 384u);
    EXPECT_EQ(0, std::memcmp(v, w, sizeof v));
    v[5] = -32;
    EXPECT_EQ(trim_i8_encode(enc, sizeof enc, v, logn, 6), 0u);
    enc[0] = 0x80;  // first 6 bits 100000 = -32
    EXPECT_EQ(trim_i8_decode(w, logn, 6, enc, sizeof enc), 0u);
}

// comp_fits (constant time) says exactly when comp_encode succeeds: at the
// length bounds (all zeros need 576 bytes at n = 512; the largest
// magnitudes 2047 and 2048), and for random vectors whose code length is
// tried one byte below, at and above what they need.
TEST(FalconCodec, CompFitsAgreesWithEncoder) {
    const unsigned logn = 9;
    std::vector<uint8_t> buf(4000);
    struct Case {
        const char *name;
        int16_t fill, at0;
        size_t len;
    };
    const Case table[] = {
        {"zeros in 576", 0, 0, 576},        {"zeros in 575", 0, 0, 575},
        {"2047 in 2000", 0, 2047, 2000},    {"-2047 in 2000", 0, -2047, 2000},
        {"2048 in 4000", 0, 2048, 4000},    {"-2048 in 4000", 0, -2048, 4000},
        {"all -2047 in 4000", -2047, -2047, 4000}, {"all 2047 in 2000", 2047, 2047, 2000},
        {"all 127 in 576", 127, 127, 576},  {"all 128 in 640", 128, 128, 640},
        {"all 128 in 639", 128, 128, 639},
    };
    for (const Case &c : table) {
        std::vector<int16_t> x(512, c.fill);
        x[0] = c.at0;
        const bool enc = comp_encode(buf.data(), c.len, x.data(), logn) != 0;
        EXPECT_EQ(comp_fits(x.data(), logn, c.len), enc ? 1u : 0u) << c.name;
    }
    std::mt19937_64 rng(77);
    for (unsigned lg : {9u, 10u}) {
        const size_t n = size_t{1} << lg;
        for (int k = 0; k < 40; k++) {
            // Gaussian-like magnitudes, sometimes beyond 2047.
            std::normal_distribution<double> d(0.0, k % 4 == 3 ? 900.0 : 170.0);
            std::vector<int16_t> x(n);
            for (auto &v : x) v = static_cast<int16_t>(std::lround(std::max(-4000.0, std::min(4000.0, d(rng)))));
            const size_t need = comp_encode(buf.data(), buf.size(), x.data(), lg);
            EXPECT_EQ(comp_fits(x.data(), lg, buf.size()), need != 0 ? 1u : 0u) << k;
            if (need == 0) continue;
            for (size_t len : {need - 1, need, need + 1}) {
                const bool enc = comp_encode(buf.data(), len, x.data(), lg) != 0;
                EXPECT_EQ(enc, len >= need);
                EXPECT_EQ(comp_fits(x.data(), lg, len), enc ? 1u : 0u) << k << " " << len;
            }
        }
    }
}

// ---------------------------------------------------------------- byte stream

// ChaCha20 block function: RFC 8439 section 2.3.2 (counter 1), and a run of
// ten blocks checked at three places; expectations from the `cryptography`
// package's ChaCha20.
TEST(FalconPrng, ChaCha20Keystream) {
    uint32_t key[8], nonce[3] = {0x09000000, 0x4a000000, 0};
    for (uint32_t w = 0; w < 8; w++) key[w] = (4 * w) | ((4 * w + 1) << 8) | ((4 * w + 2) << 16) | ((4 * w + 3) << 24);
    uint8_t out[64 * CHACHA_LANES];
    chacha20_blocks(out, key, nonce, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 64),
              unhex("10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
                    "d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e"));
    uint32_t key2[8], nonce2[3];
    for (uint32_t w = 0; w < 8; w++) key2[w] = (100 + 4 * w) | ((101 + 4 * w) << 8) | ((102 + 4 * w) << 16) | ((103 + 4 * w) << 24);
    for (uint32_t w = 0; w < 3; w++) nonce2[w] = (7 + 4 * w) | ((8 + 4 * w) << 8) | ((9 + 4 * w) << 16) | ((10 + 4 * w) << 24);
    std::vector<uint8_t> run(64 * 16 * CHACHA_LANES);
    for (uint32_t blk = 0; blk < 16; blk += CHACHA_LANES) chacha20_blocks(run.data() + 64 * blk, key2, nonce2, blk);
    EXPECT_EQ(std::vector<uint8_t>(run.begin(), run.begin() + 16), unhex("3ca5085a11f8ba8150b65d17dfc2df26"));
    EXPECT_EQ(std::vector<uint8_t>(run.begin() + 576, run.begin() + 592), unhex("ad241d34911c9c7479c6804b246691d9"));
    EXPECT_EQ(std::vector<uint8_t>(run.begin() + 624, run.begin() + 640), unhex("dc69aabce2a81b7cc8ad3cb56a724acd"));
}

// ---------------------------------------------------------------- sampler trace

namespace {

struct TraceCall {
    double mu, isigma;
    std::vector<uint8_t> bytes;
    int64_t z;
};
struct Trace {
    std::vector<uint8_t> nonce, data;
    std::vector<int64_t> f, g, F, G, hm, s2;
    std::vector<TraceCall> calls;
};

void push_hex(std::vector<uint8_t> &out, const std::string &hex) {
    const std::vector<uint8_t> b = unhex(hex);
    out.insert(out.end(), b.begin(), b.end());
}

std::string after(const std::string &line, const std::string &key) {
    size_t p = line.find(key);
    return p == std::string::npos ? std::string() : line.substr(p + key.size());
}

Trace load_trace(const std::string &path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    Trace t;
    std::string line;
    bool in_call = false, in_berexp = false;
    while (std::getline(in, line)) {
        std::string s;
        if (line.rfind("nonce = ", 0) == 0) push_hex(t.nonce, line.substr(8));
        else if (line.rfind("data = ", 0) == 0) push_hex(t.data, line.substr(7));
        else if (line.rfind("f = ", 0) == 0) t.f = ints(line.substr(4));
        else if (line.rfind("g = ", 0) == 0) t.g = ints(line.substr(4));
        else if (line.rfind("F = ", 0) == 0) t.F = ints(line.substr(4));
        else if (line.rfind("G = ", 0) == 0) t.G = ints(line.substr(4));
        else if (line.rfind("hashed message = ", 0) == 0) t.hm = ints(line.substr(17));
        else if (line.rfind("signature vector = ", 0) == 0) t.s2 = ints(line.substr(19));
        else if (line.rfind("SamplerZ:", 0) == 0) {
            t.calls.push_back({});
            in_call = true;
            in_berexp = false;
        } else if (in_call && line.find("BerExp:") != std::string::npos) {
            in_berexp = true;
        } else if (in_call && !in_berexp && !(s = after(line, "mu      = ")).empty()) {
            t.calls.back().mu = std::strtod(s.c_str(), nullptr);
        } else if (in_call && !(s = after(line, "1/sigma = ")).empty()) {
            t.calls.back().isigma = std::strtod(s.c_str(), nullptr);
        } else if (in_call && !(s = after(line, "BaseSampler: u = 0x")).empty()) {
            push_hex(t.calls.back().bytes, s.substr(0, 18));
            in_berexp = false;
        } else if (in_call && !(s = after(line, "(from random byte: 0x")).empty()) {
            push_hex(t.calls.back().bytes, s.substr(0, 2));
        } else if (in_call && !(s = after(line, "Accepted, ret = ")).empty()) {
            t.calls.back().z = std::stoll(s);
            in_call = false;
        }
    }
    return t;
}

}  // namespace

// Every SamplerZ call of the authors' trace: same bytes consumed, same output.
TEST(FalconSampler, SpecificationTraceCallByCall) {
    for (const Params *p : SETS) {
        Trace t = load_trace(VEC + "test-vector-sampler-falcon" + std::to_string(p->n) + ".txt");
        ASSERT_EQ(t.calls.size(), 2 * p->n);
        for (size_t k = 0; k < t.calls.size(); k++) {
            const TraceCall &c = t.calls[k];
            ByteSource src;
            source_init_script(src, c.bytes.data(), c.bytes.size());
            int32_t z = sampler_z(src, c.mu, c.isigma, p->sigma_min);
            ASSERT_EQ(z, c.z) << p->n << " call " << k;
            ASSERT_EQ(source_consumed(src), c.bytes.size()) << p->n << " call " << k;
        }
    }
}

// The whole signature of the trace: HashToPoint of nonce || data, then
// ffSampling over the trace's basis with the trace's bytes gives its s2.
TEST(FalconSampler, SpecificationTraceWholeSignature) {
    for (const Params *p : SETS) {
        Trace t = load_trace(VEC + "test-vector-sampler-falcon" + std::to_string(p->n) + ".txt");
        ASSERT_EQ(t.nonce.size(), NONCE_BYTES);
        std::vector<uint16_t> c(p->n);
        hash_to_point(c.data(), p->logn, t.nonce.data(), t.data.data(), t.data.size());
        ASSERT_EQ(t.hm.size(), p->n);
        for (size_t j = 0; j < p->n; j++) ASSERT_EQ(c[j], t.hm[j]) << j;

        SecretBasis b;
        for (size_t j = 0; j < p->n; j++) {
            b.f[j] = static_cast<int8_t>(t.f[j]);
            b.g[j] = static_cast<int8_t>(t.g[j]);
            b.F[j] = static_cast<int8_t>(t.F[j]);
            b.G[j] = static_cast<int8_t>(t.G[j]);
        }
        // G is what decoding would recompute from f, g, F.
        int8_t G2[N_MAX];
        uint16_t tmp[3 * N_MAX];
        ASSERT_EQ(recompute_G(G2, b.f, b.g, b.F, p->logn, tmp), 0);
        EXPECT_EQ(0, std::memcmp(G2, b.G, p->n));

        ASSERT_EQ(check_basis(*p, b), 0);
        std::vector<uint8_t> bytes;
        for (const TraceCall &k : t.calls) bytes.insert(bytes.end(), k.bytes.begin(), k.bytes.end());
        ByteSource src;
        source_init_script(src, bytes.data(), bytes.size());
        std::vector<int16_t> s2(p->n);
        ASSERT_EQ(sample_signature(*p, b, c.data(), src, s2.data()), 1);
        EXPECT_EQ(source_consumed(src), bytes.size());
        ASSERT_EQ(t.s2.size(), p->n);
        for (size_t j = 0; j < p->n; j++) ASSERT_EQ(s2[j], t.s2[j]) << p->n << " coefficient " << j;
    }
}

// Leaves outside [sigma_min, sigma_max] are reported (and the sampler stays
// defined); a Gram matrix whose leaves lie inside is accepted. For the
// diagonal Gram matrix d I every leaf is d, so sigma' = sigma / sqrt(d).
TEST(FalconSampler, LeafRangeIsChecked) {
    const Params &p = FALCON512;
    const unsigned logn = 4;
    const size_t n = 16;
    const uint8_t seed[1] = {9};
    for (double sigma_leaf : {1.0, 1.5, 1.8, 1.9, 1.27}) {
        const double d = (p.sigma / sigma_leaf) * (p.sigma / sigma_leaf);
        std::vector<double> g00(n / 2, d), g11(n / 2, d), g01(n, 0.0), t0(n, 0.25), t1(n, -3.5);
        std::vector<double> tmp(ffsampling_tmp_doubles(logn));
        ByteSource src;
        source_init_shake(src, seed, 1);
        const LeafParams lp{1.0 / p.sigma, p.sigma_min};
        const bool inside = sigma_leaf >= p.sigma_min && sigma_leaf <= SIGMA_MAX;
        EXPECT_EQ(ff_sampling(src, lp, t0.data(), t1.data(), g00.data(), g01.data(), g11.data(), logn, tmp.data()),
                  inside ? 0 : -1) << sigma_leaf;
        // z is the FFT of integer polynomials
        ifft(t0.data(), logn);
        ifft(t1.data(), logn);
        for (size_t j = 0; j < n; j++) {
            EXPECT_NEAR(t0[j], std::round(t0[j]), 1e-9);
            EXPECT_NEAR(t1[j], std::round(t1[j]), 1e-9);
        }
    }
}

// Mean and variance of SamplerZ match (mu, sigma') at the ends and middle of
// the allowed range of sigma'.
TEST(FalconSampler, MeanAndVarianceSmoke) {
    const uint8_t seed[4] = {1, 2, 3, 4};
    ByteSource src;
    source_init_shake(src, seed, sizeof seed);
    struct Case { double mu, sigma; } cases[] = {{0.0, 1.277833697}, {-91.9047, 1.7038}, {7.25, 1.8205}, {0.5, 1.5}};
    const int N = sanitized() ? 4000 : 40000;
    for (auto cs : cases) {
        double sum = 0, sq = 0;
        for (int k = 0; k < N; k++) {
            double z = sampler_z(src, cs.mu, 1.0 / cs.sigma, FALCON512.sigma_min);
            sum += z;
            sq += (z - cs.mu) * (z - cs.mu);
        }
        double mean = sum / N, var = sq / N;
        // 5 standard errors: mean sd sigma/sqrt(N); variance sd about sigma^2 sqrt(2/N)
        EXPECT_NEAR(mean, cs.mu, 5 * cs.sigma / std::sqrt(N)) << cs.mu << " " << cs.sigma;
        EXPECT_NEAR(var, cs.sigma * cs.sigma, 5 * cs.sigma * cs.sigma * std::sqrt(2.0 / N)) << cs.sigma;
    }
}

// ---------------------------------------------------------------- known answers

// Every secret key of the known-answer sets decodes (G recomputed in range)
// and gives back the public key; every signature verifies, padded and not.
TEST(FalconKat, SecretKeysGivePublicKeysAndSignaturesVerify) {
    for (const Params *p : SETS) {
        Json kat = Json::load(VEC + "falcon" + std::to_string(p->n) + "-kat100-padded.json");
        ASSERT_EQ(kat["entries"].size(), 100u);
        for (const Json &e : kat["entries"].list()) {
            auto pk = e["pk"].bytes(), sk = e["sk"].bytes(), sig = e["sig"].bytes(), sigu = e["sig_unpadded"].bytes();
            auto msg = e["msg"].bytes();
            ASSERT_EQ(sk.size(), p->sk_bytes);
            auto b = std::make_unique<SecretBasis>();
            ASSERT_EQ(decode_secret_key(*p, *b, sk.data()), 0) << e["count"].i64();
            std::vector<uint16_t> h(p->n);
            ASSERT_EQ(public_from_basis(*p, h.data(), *b), 0);
            std::vector<uint8_t> mypk(p->pk_bytes);
            mypk[0] = p->pk_header();
            modq_encode(mypk.data() + 1, h.data(), p->logn);
            ASSERT_EQ(mypk, pk) << e["count"].i64();
            EXPECT_EQ(verify(*p, sig.data(), sig.size(), msg.data(), msg.size(), pk.data()), 0) << e["count"].i64();
            EXPECT_EQ(verify(*p, sigu.data(), sigu.size(), msg.data(), msg.size(), pk.data()), 0);
        }
    }
}

// The reference's secret key: decoding gives its f, g, F, G, h; our
// signatures with it verify.
TEST(FalconKat, SkInteropBlock) {
    for (const Params *p : SETS) {
        Json v = Json::load(VEC + "falcon" + std::to_string(p->n) + "-vectors.json");
        const Json &blk = v["sk_interop"];
        auto pk = blk["pk"].bytes(), sk = blk["sk"].bytes();
        auto b = std::make_unique<SecretBasis>();
        ASSERT_EQ(decode_secret_key(*p, *b, sk.data()), 0);
        const struct { const char *name; const int8_t *got; } polys[] = {
            {"f", b->f}, {"g", b->g}, {"F", b->F}, {"G", b->G}};
        for (auto &pl : polys) {
            auto want = ints(blk[pl.name]);
            ASSERT_EQ(want.size(), p->n);
            for (size_t j = 0; j < p->n; j++) ASSERT_EQ(pl.got[j], want[j]) << pl.name << j;
        }
        std::vector<uint16_t> h(p->n);
        ASSERT_EQ(public_from_basis(*p, h.data(), *b), 0);
        auto hw = ints(blk["h"]);
        for (size_t j = 0; j < p->n; j++) ASSERT_EQ(h[j], hw[j]);
        uint8_t nonce[NONCE_BYTES], seed[SEED_BYTES];
        int k = 0;
        for (const Json &m : blk["msgs"].list()) {
            auto msg = m.s() == "-" ? std::vector<uint8_t>() : m.bytes();
            std::memset(nonce, 0x40 + k, sizeof nonce);
            std::memset(seed, 0x70 + k++, sizeof seed);
            std::vector<uint8_t> sig(p->sig_bytes);
            ASSERT_EQ(sign_with_randomness(*p, sig.data(), msg.data(), msg.size(), sk.data(), nonce, seed), 0);
            EXPECT_EQ(sig[0], p->sig_header());
            EXPECT_EQ(0, std::memcmp(sig.data() + 1, nonce, NONCE_BYTES));
            EXPECT_EQ(verify(*p, sig.data(), sig.size(), msg.data(), msg.size(), pk.data()), 0);
        }
    }
}

// A candidate that is short enough but does not compress into the field is
// a rejection like any other: with the field made one byte shorter than the
// signature's code, the attempt that gave that signature returns 0 after
// reading the same bytes, signing retries and yields another signature that
// fits the shorter field and verifies; with the field exactly as long as the
// code, the signature is the same as with the full field.
TEST(FalconSign, UncompressibleCandidateIsRetried) {
    for (const Params *p : SETS) {
        Json v = Json::load(VEC + "falcon" + std::to_string(p->n) + "-vectors.json");
        const Json &blk = v["sk_interop"];
        auto pk = blk["pk"].bytes(), sk = blk["sk"].bytes();
        uint8_t nonce[NONCE_BYTES], seed[SEED_BYTES];
        std::memset(nonce, 0x3c, sizeof nonce);
        std::memset(seed, 0x5a, sizeof seed);
        const uint8_t msg[5] = {'r', 'e', 't', 'r', 'y'};
        std::vector<uint8_t> full(p->sig_bytes);
        ASSERT_EQ(sign_with_randomness(*p, full.data(), msg, sizeof msg, sk.data(), nonce, seed), 0);
        std::vector<int16_t> s2full(p->n), s2(p->n);
        const size_t code = comp_decode(s2full.data(), p->logn, full.data() + 1 + NONCE_BYTES, p->comp_bytes());
        ASSERT_GT(code, 0u);

        Params exact = *p, tight = *p;
        exact.sig_bytes = 1 + NONCE_BYTES + code;
        tight.sig_bytes = exact.sig_bytes - 1;

        // The first accepted attempt under the full field: the same bytes
        // read, rejected under the tight one.
        auto b = std::make_unique<SecretBasis>();
        ASSERT_EQ(decode_secret_key(*p, *b, sk.data()), 0);
        std::vector<uint16_t> c(p->n);
        hash_to_point(c.data(), p->logn, nonce, msg, sizeof msg);
        auto src = std::make_unique<ByteSource>();
        int r;
        size_t attempts = 0;
        source_init_shake(*src, seed, sizeof seed);
        do {
            r = sample_signature(*p, *b, c.data(), *src, s2.data());
            attempts++;
        } while (r == 0);
        ASSERT_EQ(r, 1);
        EXPECT_EQ(s2, s2full);
        const size_t used = source_consumed(*src);
        source_init_shake(*src, seed, sizeof seed);
        for (size_t k = 1; k < attempts; k++) ASSERT_EQ(sample_signature(tight, *b, c.data(), *src, s2.data()), 0);
        EXPECT_EQ(sample_signature(tight, *b, c.data(), *src, s2.data()), 0) << "uncompressible candidate kept";
        EXPECT_EQ(source_consumed(*src), used);

        // Signing retries and gives a different, shorter, valid signature.
        std::vector<uint8_t> sig(tight.sig_bytes);
        ASSERT_EQ(sign_with_randomness(tight, sig.data(), msg, sizeof msg, sk.data(), nonce, seed), 0);
        EXPECT_EQ(0, std::memcmp(sig.data(), full.data(), 1 + NONCE_BYTES));
        const size_t code2 = comp_decode(s2.data(), p->logn, sig.data() + 1 + NONCE_BYTES, tight.comp_bytes());
        ASSERT_GT(code2, 0u);
        EXPECT_NE(s2, s2full);
        std::vector<uint8_t> padded(sig);
        padded.resize(p->sig_bytes, 0);
        EXPECT_EQ(verify(*p, padded.data(), padded.size(), msg, sizeof msg, pk.data()), 0);

        // A field exactly as long as the code changes nothing.
        std::vector<uint8_t> same(exact.sig_bytes);
        ASSERT_EQ(sign_with_randomness(exact, same.data(), msg, sizeof msg, sk.data(), nonce, seed), 0);
        EXPECT_EQ(0, std::memcmp(same.data(), full.data(), same.size()));
    }
}

// ---------------------------------------------------------------- interface

namespace {

struct Api {
    const Params *p;
    int (*keypair)(uint8_t *, uint8_t *);
    int (*sign)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    int (*verify)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
    int (*sign_att)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    int (*open)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
};
const Api APIS[2] = {
    {&FALCON512, PQCLEAN_FALCON512_CLEAN_crypto_sign_keypair, PQCLEAN_FALCON512_CLEAN_crypto_sign_signature,
     PQCLEAN_FALCON512_CLEAN_crypto_sign_verify, PQCLEAN_FALCON512_CLEAN_crypto_sign,
     PQCLEAN_FALCON512_CLEAN_crypto_sign_open},
    {&FALCON1024, PQCLEAN_FALCON1024_CLEAN_crypto_sign_keypair, PQCLEAN_FALCON1024_CLEAN_crypto_sign_signature,
     PQCLEAN_FALCON1024_CLEAN_crypto_sign_verify, PQCLEAN_FALCON1024_CLEAN_crypto_sign,
     PQCLEAN_FALCON1024_CLEAN_crypto_sign_open},
};

struct KatKey {
    std::vector<uint8_t> pk, sk;
};
KatKey kat_key(const Params &p) {
    Json kat = Json::load(VEC + "falcon" + std::to_string(p.n) + "-kat100-padded.json");
    return {kat["entries"][0]["pk"].bytes(), kat["entries"][0]["sk"].bytes()};
}

}  // namespace

// Signing draws 40 bytes (the nonce, straight into the signature) then 48,
// and gives the signature of the deterministic twin with those bytes.
TEST(FalconApi, SigningDraws) {
    for (const Api &a : APIS) {
        const Params &p = *a.p;
        KatKey key = kat_key(p);
        const uint8_t msg[3] = {'a', 'b', 'c'};
        std::vector<uint8_t> buf(p.sig_bytes + 32, 0xA5);
        uint8_t *sig = buf.data() + 16;
        size_t siglen = 0;
        uint8_t script[40 + 48];
        for (size_t j = 0; j < sizeof script; j++) script[j] = static_cast<uint8_t>(j * 7 + 1);
        kv::test::rng_reset();
        kv::test::rng_script(script, sizeof script);
        ASSERT_EQ(a.sign(sig, &siglen, msg, sizeof msg, key.sk.data()), 0);
        EXPECT_EQ(siglen, p.sig_bytes);
        EXPECT_EQ(kv::test::rng_calls(), 2);
        EXPECT_EQ(kv::test::rng_bytes(), 88u);
        EXPECT_EQ(sig[0], p.sig_header());
        EXPECT_EQ(0, std::memcmp(sig + 1, script, 40));
        for (int j = 0; j < 16; j++) {
            EXPECT_EQ(buf[j], 0xA5);
            EXPECT_EQ(buf[16 + p.sig_bytes + j], 0xA5);
        }
        EXPECT_EQ(a.verify(sig, siglen, msg, sizeof msg, key.pk.data()), 0);
        // Same draws, same signature (the deterministic twin behind it).
        std::vector<uint8_t> twin(p.sig_bytes);
        ASSERT_EQ(sign_with_randomness(p, twin.data(), msg, sizeof msg, key.sk.data(), script, script + 40), 0);
        EXPECT_EQ(0, std::memcmp(twin.data(), sig, p.sig_bytes));
        kv::test::rng_reset();
    }
}

// Secret keys that must be refused before any draw (the signature wiped and
// its length 0, as for every failure).
TEST(FalconApi, BadSecretKeysRefusedBeforeDrawing) {
    for (const Api &a : APIS) {
        const Params &p = *a.p;
        KatKey key = kat_key(p);
        const size_t fg = p.n * p.fg_bits / 8;
        struct Case { const char *name; std::vector<uint8_t> sk; };
        std::vector<Case> cases;
        auto sk = key.sk;
        sk[0] ^= 0x01;
        cases.push_back({"header", sk});
        sk = key.sk;
        sk[1] = static_cast<uint8_t>(0x80 >> 0) & static_cast<uint8_t>(0xFF << (8 - p.fg_bits));  // f[0] = min
        sk[1] = static_cast<uint8_t>((sk[1] & ~(0xFF << (8 - p.fg_bits))) | (1u << 7));
        cases.push_back({"f excluded", sk});
        sk = key.sk;
        sk[1 + 2 * fg] = 0x80;  // F[0] = -128
        cases.push_back({"F excluded", sk});
        sk = key.sk;
        std::memset(sk.data() + 1, 0, fg);  // f = 0: not invertible
        cases.push_back({"f zero", sk});
        sk = key.sk;
        sk[1 + 2 * fg + 5] ^= 0x01;  // F changed: G leaves [-127, 127]
        cases.push_back({"G out of range", sk});
        for (const Case &c : cases) {
            std::vector<uint8_t> sig(p.sig_bytes, 0x5C);
            size_t siglen = 77;
            kv::test::rng_reset();
            EXPECT_EQ(a.sign(sig.data(), &siglen, nullptr, 0, c.sk.data()), -1) << c.name;
            EXPECT_EQ(kv::test::rng_calls(), 0) << c.name;
            EXPECT_EQ(siglen, 0u);
            for (uint8_t x : sig) ASSERT_EQ(x, 0) << c.name;
        }
    }
}

// A key that decodes, with G in range, but whose f G - g F is not q: refused.
TEST(FalconApi, BasisWithoutNtruEquationRefused) {
    const Params &p = FALCON512;
    SecretBasis b{};
    b.f[0] = 1;
    b.g[0] = 1;
    b.F[0] = 3;  // f G - g F = G - F; with G = g F / f = 3 mod q: 0, not q
    uint8_t sk[1281];
    sk[0] = p.sk_header();
    trim_i8_encode(sk + 1, 384, b.f, 9, 6);
    trim_i8_encode(sk + 385, 384, b.g, 9, 6);
    trim_i8_encode(sk + 769, 512, b.F, 9, 8);
    SecretBasis d;
    ASSERT_EQ(decode_secret_key(p, d, sk), 0);
    EXPECT_EQ(d.G[0], 3);
    uint8_t sig[666];
    size_t siglen;
    kv::test::rng_reset();
    EXPECT_EQ(PQCLEAN_FALCON512_CLEAN_crypto_sign_signature(sig, &siglen, nullptr, 0, sk), -1);
    EXPECT_EQ(kv::test::rng_calls(), 0);
}

// Signed messages are the signature followed by the message; forgeries and
// short inputs are refused.
TEST(FalconApi, AttachedLayoutSignatureFirst) {
    for (const Api &a : APIS) {
        const Params &p = *a.p;
        KatKey key = kat_key(p);
        std::vector<uint8_t> msg(100);
        for (size_t j = 0; j < msg.size(); j++) msg[j] = static_cast<uint8_t>(j);
        std::vector<uint8_t> sm(p.sig_bytes + msg.size()), out(sm.size());
        size_t smlen = 0, mlen = 0;
        kv::test::rng_reset();
        ASSERT_EQ(a.sign_att(sm.data(), &smlen, msg.data(), msg.size(), key.sk.data()), 0);
        ASSERT_EQ(smlen, sm.size());
        EXPECT_EQ(0, std::memcmp(sm.data() + p.sig_bytes, msg.data(), msg.size()));
        EXPECT_EQ(a.verify(sm.data(), p.sig_bytes, msg.data(), msg.size(), key.pk.data()), 0);
        ASSERT_EQ(a.open(out.data(), &mlen, sm.data(), smlen, key.pk.data()), 0);
        EXPECT_EQ(mlen, msg.size());
        EXPECT_EQ(0, std::memcmp(out.data(), msg.data(), msg.size()));
        sm.back() ^= 1;
        EXPECT_EQ(a.open(out.data(), &mlen, sm.data(), smlen, key.pk.data()), -1);
        EXPECT_EQ(a.open(out.data(), &mlen, sm.data(), p.sig_bytes - 1, key.pk.data()), -1);
    }
}

// ---------------------------------------------------------------- key generation

// f and g coefficients: mean 0 and variance sigma_fg^2 = 1.17^2 q / 2n.
TEST(FalconKeygen, GaussianForFAndG) {
    for (const Params *p : SETS) {
        const uint8_t seed[1] = {static_cast<uint8_t>(p->logn)};
        ByteSource src;
        source_init_shake(src, seed, 1);
        const double sigma2 = 1.17 * 1.17 * Q / (2.0 * p->n);
        const int N = sanitized() ? 20000 : 200000;
        double sum = 0, sq = 0;
        for (int k = 0; k < N; k++) {
            double z = gaussian_fg(*p, src);
            sum += z;
            sq += z * z;
        }
        EXPECT_NEAR(sum / N, 0.0, 5 * std::sqrt(sigma2 / N));
        EXPECT_NEAR(sq / N, sigma2, 5 * sigma2 * std::sqrt(2.0 / N));
        EXPECT_EQ(source_consumed(src), 9u * N);
    }
}

// Generated keys: the secret key decodes (G recomputed in range), gives back
// the public key, and signs; the same seed gives the same key.
TEST(FalconKeygen, KeysFromSeedsAreConsistent) {
#if !defined(KV_WITH_NTRU)
    GTEST_SKIP() << "built without the NTRU solver";
#endif
    for (const Params *p : SETS) {
        for (uint8_t s = 0; s < (sanitized() ? 1 : 3); s++) {
            uint8_t seed[SEED_BYTES];
            std::memset(seed, 0x11 * (s + 1), sizeof seed);
            std::vector<uint8_t> pk(p->pk_bytes), sk(p->sk_bytes), pk2(p->pk_bytes), sk2(p->sk_bytes);
            ASSERT_EQ(keygen_from_seed(*p, pk.data(), sk.data(), seed), 0);
            ASSERT_EQ(keygen_from_seed(*p, pk2.data(), sk2.data(), seed), 0);
            EXPECT_EQ(pk, pk2);
            EXPECT_EQ(sk, sk2);
            EXPECT_EQ(pk[0], p->pk_header());
            EXPECT_EQ(sk[0], p->sk_header());
            auto b = std::make_unique<SecretBasis>();
            ASSERT_EQ(decode_secret_key(*p, *b, sk.data()), 0);
            ASSERT_EQ(check_basis(*p, *b), 0);  // f G - g F = q
            std::vector<uint16_t> h(p->n);
            ASSERT_EQ(public_from_basis(*p, h.data(), *b), 0);
            std::vector<uint8_t> mypk(p->pk_bytes);
            mypk[0] = p->pk_header();
            modq_encode(mypk.data() + 1, h.data(), p->logn);
            EXPECT_EQ(mypk, pk);
            uint8_t nonce[NONCE_BYTES] = {1}, sseed[SEED_BYTES] = {2};
            std::vector<uint8_t> sig(p->sig_bytes);
            ASSERT_EQ(sign_with_randomness(*p, sig.data(), seed, 7, sk.data(), nonce, sseed), 0);
            EXPECT_EQ(verify(*p, sig.data(), sig.size(), seed, 7, pk.data()), 0);
        }
    }
}

// The key-pair operation draws 48 bytes once and gives the key of the
// deterministic twin with that seed.
TEST(FalconApi, KeypairDraw) {
#if !defined(KV_WITH_NTRU)
    GTEST_SKIP() << "built without the NTRU solver";
#endif
    for (const Api &a : APIS) {
        const Params &p = *a.p;
        std::vector<uint8_t> pk(p.pk_bytes), sk(p.sk_bytes), pk2(p.pk_bytes), sk2(p.sk_bytes);
        uint8_t script[SEED_BYTES];
        for (size_t j = 0; j < sizeof script; j++) script[j] = static_cast<uint8_t>(3 * j);
        kv::test::rng_reset();
        kv::test::rng_script(script, sizeof script);
        ASSERT_EQ(a.keypair(pk.data(), sk.data()), 0);
        EXPECT_EQ(kv::test::rng_calls(), 1);
        EXPECT_EQ(kv::test::rng_bytes(), SEED_BYTES);
        ASSERT_EQ(keygen_from_seed(p, pk2.data(), sk2.data(), script), 0);
        EXPECT_EQ(pk, pk2);
        EXPECT_EQ(sk, sk2);
        kv::test::rng_reset();
    }
}
