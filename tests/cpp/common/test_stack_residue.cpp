// No secret left on the stack: every family's key generation and signing runs
// through the uniform interface on a painted stack below the test's frame,
// and the area is then searched for any 16-byte window of the secret parts of
// the key and of the secrets derived from it, in the forms the code holds
// them in. A positive control plants a slice of every form there and must see
// each one found. Randomness is scripted, so each run is the same and the
// seeds, nonces and sampler draws are known to the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/family.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/common/stack_residue.h"

#if KV_WITH_ED25519
#include "components/ed25519/ed25519.h"
#endif
#if KV_WITH_MLDSA
#include "components/keccak/keccak.h"
#include "components/mldsa/layout.h"
#include "components/mldsa/mldsa.h"
#include "components/mldsa/poly.h"
#endif
#if KV_WITH_FALCON
#include "components/falcon/falcon.h"
#endif
#if KV_WITH_HAWK
#include "components/hawk/params.h"
#include "components/hawk/regen_fg.h"
#include "components/ntru/ntru.h"
#endif

namespace kv::test {
namespace {

using kv::Family;
using kv::kFamilies;

constexpr bool kAddressSanitizer = KV_ASAN;

enum class Op { Keypair, Sign };

// What the test knows of one operation: the key, the message signed, and the
// scripted random stream the operation drew from (from its first byte).
struct OpRun {
    Op op;
    const uint8_t *pk, *sk;
    const uint8_t *msg;
    size_t mlen;
    const uint8_t *stream;
};

using Forms = std::vector<SecretForm>;
using Deriver = void (*)(Forms &, const OpRun &);

[[maybe_unused]] void add_i32s(Forms &forms, const std::string &name, const std::vector<int32_t> &c) {
    add_coefficient_forms(forms, name, c.data(), c.size());
}

#if KV_WITH_ED25519
// seed; SHA-512(seed) = a || prefix (a also clamped, and as the signed
// radix-16 digits of the fixed-base multiplication); signing: the nonce hash
// r = SHA-512(prefix || M), reduced mod L, and its digits. The public key in
// the second half of sk is public.
void radix16(Forms &forms, const std::string &name, const uint8_t s[32]) {
    int8_t e[64];
    for (int i = 0; i < 32; i++) {
        e[2 * i] = static_cast<int8_t>(s[i] & 15);
        e[2 * i + 1] = static_cast<int8_t>(s[i] >> 4);
    }
    int carry = 0;
    for (int i = 0; i < 63; i++) {
        e[i] = static_cast<int8_t>(e[i] + carry);
        carry = (e[i] + 8) >> 4;
        e[i] = static_cast<int8_t>(e[i] - carry * 16);
    }
    e[63] = static_cast<int8_t>(e[63] + carry);
    add_form(forms, name + " (signed radix-16 digits)", e, sizeof e);
}

void ed25519_secrets(Forms &forms, const OpRun &r) {
    add_integer_forms(forms, "seed", r.sk, 32);
    uint8_t h[64];
    ed25519::crypto_hash_sha512(h, r.sk, 32);
    add_integer_forms(forms, "a, unclamped", h, 32);
    h[0] &= 248;
    h[31] = static_cast<uint8_t>((h[31] & 127) | 64);
    add_integer_forms(forms, "a", h, 32);
    radix16(forms, "a", h);
    add_integer_forms(forms, "prefix", h + 32, 32);
    if (r.op != Op::Sign) return;
    std::vector<uint8_t> pm(h + 32, h + 64);
    pm.insert(pm.end(), r.msg, r.msg + r.mlen);
    uint8_t nonce[64];
    ed25519::crypto_hash_sha512(nonce, pm.data(), pm.size());
    add_integer_forms(forms, "nonce hash", nonce, 64);
    ed25519::sc_reduce(nonce);
    add_integer_forms(forms, "nonce r", nonce, 32);
    radix16(forms, "nonce r", nonce);
}
#endif

#if KV_WITH_MLDSA
// K, s1, s2, t0 (packed as in sk, as coefficients, in the NTT domain);
// key generation: xi and rho'; signing: rnd and rho''. rho and tr are public.
template <mldsa::Params P>
void mldsa_secrets(Forms &forms, const OpRun &r) {
    using L = mldsa::Layout<P>;
    const uint8_t *sk = r.sk;
    add_form(forms, "K", sk + L::SK_K, mldsa::SEED_BYTES);
    add_form(forms, "s1 (packed)", sk + L::SK_S1, L::SK_S2 - L::SK_S1);
    add_form(forms, "s2 (packed)", sk + L::SK_S2, L::SK_T0 - L::SK_S2);
    add_form(forms, "t0 (packed)", sk + L::SK_T0, P.sk_bytes - L::SK_T0);
    const struct {
        const char *name;
        size_t offset;
        int polys;
        bool eta;
    } vecs[3] = {{"s1", L::SK_S1, P.l, true}, {"s2", L::SK_S2, P.k, true}, {"t0", L::SK_T0, P.k, false}};
    for (const auto &v : vecs) {
        std::vector<int32_t> coef, ntt;
        for (int i = 0; i < v.polys; i++) {
            mldsa::Poly p;
            if (v.eta)
                mldsa::decode_eta<P>(p.c, sk + v.offset + static_cast<size_t>(i) * P.eta_poly_bytes);
            else
                mldsa::decode_t0(p.c, sk + v.offset + static_cast<size_t>(i) * P.t0_poly_bytes);
            mldsa::NttPoly t;
            mldsa::ntt(t, p);
            coef.insert(coef.end(), p.c, p.c + mldsa::N);
            ntt.insert(ntt.end(), t.c, t.c + mldsa::N);
        }
        add_i32s(forms, v.name, coef);
        add_form(forms, std::string(v.name) + " (NTT domain, int32)", ntt.data(), 4 * ntt.size(), 4);
    }
    if (r.op == Op::Keypair) {
        add_form(forms, "xi", r.stream, mldsa::SEED_BYTES);
        uint8_t in[mldsa::SEED_BYTES + 2], out[2 * mldsa::SEED_BYTES + mldsa::CRH_BYTES];
        std::memcpy(in, r.stream, mldsa::SEED_BYTES);
        in[mldsa::SEED_BYTES] = static_cast<uint8_t>(P.k);
        in[mldsa::SEED_BYTES + 1] = static_cast<uint8_t>(P.l);
        keccak::shake256(out, sizeof out, in, sizeof in);
        add_form(forms, "rho'", out + mldsa::SEED_BYTES, mldsa::CRH_BYTES);
    } else {
        add_form(forms, "rnd", r.stream, mldsa::SEED_BYTES);
        // Pure signing with an empty context: M' = 0 || 0 || M.
        const uint8_t prefix[2] = {0, 0};
        uint8_t mu[mldsa::CRH_BYTES], rhopp[mldsa::CRH_BYTES];
        mldsa::message_representative(mu, sk + L::SK_TR, prefix, 2, r.msg, r.mlen, nullptr, 0);
        std::vector<uint8_t> in(sk + L::SK_K, sk + L::SK_K + mldsa::SEED_BYTES);
        in.insert(in.end(), r.stream, r.stream + mldsa::SEED_BYTES);
        in.insert(in.end(), mu, mu + sizeof mu);
        keccak::shake256(rhopp, sizeof rhopp, in.data(), in.size());
        add_form(forms, "rho''", rhopp, sizeof rhopp);
    }
}
#endif

#if KV_WITH_FALCON
// f, g, F (packed as in sk), f, g, F, G as coefficients and in the FFT domain;
// key generation: the seed; signing: the sampler seed (the nonce is public).
template <const falcon::Params &P>
void falcon_secrets(Forms &forms, const OpRun &r) {
    add_form(forms, "f, g, F (packed)", r.sk + 1, P.sk_bytes - 1);
    auto basis = std::make_unique<falcon::SecretBasis>();
    falcon::SecretBasis &b = *basis;
    ASSERT_EQ(falcon::decode_secret_key(P, b, r.sk), 0);
    ASSERT_EQ(falcon::check_basis(P, b), 0);
    const struct {
        const char *name;
        const int8_t *c;
    } polys[4] = {{"f", b.f}, {"g", b.g}, {"F", b.F}, {"G", b.G}};
    std::vector<double> fft(P.n);
    for (const auto &p : polys) {
        add_i32s(forms, p.name, std::vector<int32_t>(p.c, p.c + P.n));
        falcon::small_to_fft(fft.data(), p.c, P.logn);
        add_form(forms, std::string(p.name) + " (FFT domain, double)", fft.data(), 8 * P.n, 8);
    }
    if (r.op == Op::Keypair)
        add_form(forms, "key-generation seed", r.stream, falcon::SEED_BYTES);
    else
        add_form(forms, "sampler seed", r.stream + falcon::NONCE_BYTES, falcon::SEED_BYTES);
}
#endif

#if KV_WITH_HAWK
// kgseed and F mod 2, G mod 2 (as in sk), f and g regenerated from kgseed,
// F and G solved from them; signing: the sampler draws of the first attempts.
// The public-key digest hpub at the end of sk is public.
template <const hawk::Params &P>
void hawk_secrets(Forms &forms, const OpRun &r) {
    add_form(forms, "kgseed", r.sk, P.kgseed_bytes);
    add_form(forms, "F mod 2, G mod 2 (bits)", r.sk + P.kgseed_bytes, 2 * P.bits_bytes());
    std::vector<int8_t> f(P.n), g(P.n);
    hawk::regen_fg(P, r.sk, f.data(), g.data());
    std::vector<int16_t> F(P.n), G(P.n);
    std::vector<uint8_t> scratch(ntru::scratch_bytes(P.logn));
    ASSERT_TRUE(ntru::solve(P.logn, f.data(), g.data(), 1, 127, F.data(), G.data(), scratch.data(), scratch.size()));
    add_i32s(forms, "f", std::vector<int32_t>(f.begin(), f.end()));
    add_i32s(forms, "g", std::vector<int32_t>(g.begin(), g.end()));
    add_i32s(forms, "F", std::vector<int32_t>(F.begin(), F.end()));
    add_i32s(forms, "G", std::vector<int32_t>(G.begin(), G.end()));
    if (r.op != Op::Sign) return;
    // Each attempt draws the salt input, then the sampler's 40 bytes.
    for (size_t attempt = 0; attempt < 4; attempt++) {
        const size_t at = attempt * (P.salt_bytes + hawk::SAMPLER_DRAW_BYTES) + P.salt_bytes;
        add_form(forms, "sampler draw " + std::to_string(attempt), r.stream + at, hawk::SAMPLER_DRAW_BYTES);
    }
}
#endif

#if KV_WITH_RSA
// p, q, dP, dQ, qInv, each F = L/2 bytes: big- and little-endian bytes and
// BearSSL's 31-bit limbs. The random stream holds rejected prime candidates
// only up to the primes themselves, which are in the key.
template <size_t Bits>
void rsa_secrets(Forms &forms, const OpRun &r) {
    const size_t F = Bits / 16;
    const char *names[5] = {"p", "q", "dP", "dQ", "qInv"};
    for (size_t i = 0; i < 5; i++) add_integer_forms(forms, names[i], r.sk + i * F, F);
}
#endif

// The secrets of each family (by prefix); a family of the table
// (common/family.h) without a row here fails.
const struct {
    const char *name;
    Deriver secrets;
} kSecrets[] = {
#if KV_WITH_ED25519
    {"ed25519", ed25519_secrets},
#endif
#if KV_WITH_FALCON
    {"falcon512", falcon_secrets<falcon::FALCON512>},
    {"falcon1024", falcon_secrets<falcon::FALCON1024>},
#endif
#if KV_WITH_HAWK
    {"hawk512", hawk_secrets<hawk::HAWK512>},
    {"hawk1024", hawk_secrets<hawk::HAWK1024>},
#endif
#if KV_WITH_MLDSA
    {"mldsa44", mldsa_secrets<mldsa::ML_DSA_44>},
    {"mldsa65", mldsa_secrets<mldsa::ML_DSA_65>},
    {"mldsa87", mldsa_secrets<mldsa::ML_DSA_87>},
#endif
#if KV_WITH_RSA
    {"rsa2048pss", rsa_secrets<2048>},
    {"rsa3072pss", rsa_secrets<3072>},
    {"rsa2048e3pss", rsa_secrets<2048>},
    {"rsa3072e3pss", rsa_secrets<3072>},
#endif
};

Deriver secrets_of(const std::string &name) {
    for (const auto &s : kSecrets)
        if (name == s.name) return s.secrets;
    return nullptr;
}

// A fixed pseudo-random stream (splitmix64), long enough for an RSA-3072
// prime search; draws past its end fall back to the system generator.
std::vector<uint8_t> scripted_stream(uint64_t seed) {
    std::vector<uint8_t> s(1 << 20);
    for (size_t i = 0; i < s.size(); i += 8) {
        uint64_t z = (seed += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        z ^= z >> 31;
        std::memcpy(&s[i], &z, 8);
    }
    return s;
}

// Copies the first searchable window of every form, and 16 bytes after it,
// into a frame that is left unwiped: what a missing wipe looks like.
[[gnu::noinline]] void leave_slices_of(const Forms &forms) {
    uint8_t area[16384];
    size_t at = 3;  // odd, so nothing relies on alignment
    for (const SecretForm &f : forms) {
        const size_t i = first_searchable_window(f);
        if (i == SIZE_MAX) continue;
        const size_t n = std::min(f.bytes.size() - i, 2 * kResidueWindow);
        if (at + n > sizeof area) break;
        std::memcpy(area + at, f.bytes.data() + i, n);
        at += n + 1;
    }
    __asm__ __volatile__("" : : "r"(area) : "memory");
}

std::string describe(const std::vector<ResidueHit> &hits) {
    std::string s;
    for (const ResidueHit &h : hits)
        s += "\n  " + h.name + ": " + std::to_string(h.windows) + " windows, deepest " + std::to_string(h.depth) +
             " bytes below the caller";
    return s;
}

TEST(StackResidue, NoSecretLeftByKeyGenerationOrSigning) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer moves frames to its fake stack; checked in the normal build";
    if (std::getenv("KV_SANITIZED") != nullptr) GTEST_SKIP() << "sanitizer run: frames are not the shipped ones";
    const uint8_t msg[] = "no secret left behind";
    const size_t mlen = sizeof msg - 1;
    uint64_t seed = 1;
    for (const Family &fam : kFamilies) {
        SCOPED_TRACE(fam.prefix);
        const Deriver secrets = secrets_of(fam.prefix);
        ASSERT_NE(secrets, nullptr) << "no secret forms listed for " << fam.prefix;
        std::vector<uint8_t> pk(fam.pk_bytes), sk(fam.sk_bytes), sig(fam.sig_bytes);

        const std::vector<uint8_t> kg_stream = scripted_stream(seed++);
        rng_reset();
        rng_script(kg_stream.data(), kg_stream.size());
        int rc = -1;
        auto keypair = [&] { rc = fam.keypair(pk.data(), sk.data()); };
        const StackResidue kg = run_on_painted_stack(keypair);
        ASSERT_EQ(rc, 0);
        Forms kg_forms;
        secrets(kg_forms, OpRun{Op::Keypair, pk.data(), sk.data(), msg, mlen, kg_stream.data()});
        ASSERT_FALSE(kg_forms.empty());

        const std::vector<uint8_t> sg_stream = scripted_stream(seed++);
        rng_reset();
        rng_script(sg_stream.data(), sg_stream.size());
        size_t siglen = 0;
        auto sign = [&] { rc = fam.signature(sig.data(), &siglen, msg, mlen, sk.data()); };
        const StackResidue sg = run_on_painted_stack(sign);
        rng_reset();
        ASSERT_EQ(rc, 0);
        Forms sg_forms;
        secrets(sg_forms, OpRun{Op::Sign, pk.data(), sk.data(), msg, mlen, sg_stream.data()});

        const std::vector<ResidueHit> kg_hits = find_residue(kg, kg_forms), sg_hits = find_residue(sg, sg_forms);
        std::printf("%-13s keypair: %6zu stack bytes written, %zu of %zu secret forms found; "
                    "sign: %6zu bytes, %zu of %zu found\n",
                    fam.prefix, kg.depth, kg_hits.size(), kg_forms.size(), sg.depth, sg_hits.size(), sg_forms.size());
        EXPECT_TRUE(kg_hits.empty()) << fam.prefix << " key generation leaves on the stack:" << describe(kg_hits);
        EXPECT_TRUE(sg_hits.empty()) << fam.prefix << " signing leaves on the stack:" << describe(sg_hits);

        // Positive control: every form is searchable, and found when a frame
        // leaves a slice of it.
        Forms all = kg_forms;
        for (const SecretForm &f : sg_forms) {
            bool listed = false;
            for (const SecretForm &g : kg_forms) listed = listed || g.name == f.name;
            if (!listed) all.push_back(f);
        }
        for (const SecretForm &f : all) EXPECT_NE(first_searchable_window(f), SIZE_MAX) << f.name;
        auto leak = [&] { leave_slices_of(all); };
        const std::vector<ResidueHit> planted = find_residue(run_on_painted_stack(leak), all);
        std::string missed;
        for (const SecretForm &f : all) {
            bool hit = false;
            for (const ResidueHit &h : planted) hit = hit || h.name == f.name;
            if (!hit) missed += " [" + f.name + "]";
        }
        EXPECT_TRUE(missed.empty()) << "the planted control was not found for" << missed;
    }
}

}  // namespace
}  // namespace kv::test
