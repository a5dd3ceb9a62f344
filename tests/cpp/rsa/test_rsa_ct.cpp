// Constant-time check of RSA-PSS signing. In a KV_CTGRIND build, run under
// valgrind's memcheck: the five fields of the secret key (p, q, dP, dQ, qInv)
// and the salt are marked undefined around our PSS encoding and BearSSL's
// private operation, so any branch or memory index computed from them is
// reported, except where a value is declared public. Without valgrind the
// same cases run as functional tests. Keys: the OpenSSL-generated keys of
// tests/vectors/rsa.
//
// Key generation: every random byte it draws is marked undefined, except the
// draws of the candidates that BearSSL's prime search rejects. The search is
// a rejection loop: it draws a candidate, tries small divisors and then
// Miller-Rabin rounds (each with a base of its own draw), and throws the
// candidate away at the first test it fails; which test failed, and so how
// many draws were made, shows by design. A rejected candidate and its bases
// say nothing about the primes kept, so those draws are declared public; the
// two accepted candidates and their bases stay secret through the whole
// search and the CRT computation that follows.
// The harness self-test (*MustBeFlagged) is tests/cpp/common/ct_selftest.cpp,
// compiled into this executable by kv_add_ct_test.
#include <bearssl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "common/ctgrind.h"
#include "components/rsa/keygen.h"
#include "components/rsa/params.h"
#include "components/rsa/rng.h"
#include "components/rsa/rsassa_pss.h"
#include "tests/cpp/common/json.h"

#if defined(KV_CTGRIND)
#include <valgrind/memcheck.h>
#endif

namespace kv::test {
namespace {

// The random-generator class handed to signing: a fixed salt, marked secret
// as soon as it is drawn (it is published with the signature only at the end).
void salt_init(const br_prng_class **, const void *, const void *, size_t) {}
void salt_update(const br_prng_class **, const void *, size_t) {}
void salt_generate(const br_prng_class **, void *out, size_t len) {
    auto *b = static_cast<uint8_t *>(out);
    for (size_t i = 0; i < len; i++) b[i] = static_cast<uint8_t>(29 * i + 7);
    KV_SECRET(out, len);
}
const br_prng_class kSecretSalt = {sizeof(rsa::Rng), salt_init, salt_generate, salt_update};

// Declares public the top `nbits` bits of the big-endian integer at p, the
// other bits keeping their state (valgrind tracks definedness bit by bit).
void declassify_top_bits([[maybe_unused]] uint8_t *p, [[maybe_unused]] size_t nbits) {
#if defined(KV_CTGRIND)
    std::vector<uint8_t> vbits((nbits + 7) / 8);
    if (VALGRIND_GET_VBITS(p, vbits.data(), vbits.size()) != 1) return;  // not under valgrind
    for (size_t i = 0; i < nbits; i++) vbits[i / 8] &= static_cast<uint8_t>(~(0x80u >> (i % 8)));
    (void)VALGRIND_SET_VBITS(p, vbits.data(), vbits.size());
#endif
}

// The stream key generation draws from (a fixed LCG, so that a recording run
// and the marked run see the same draws), and what it is told of each draw.
struct DrawScript {
    uint64_t state = 0x2545f4914f6cdd1du;
    bool record = true;
    std::vector<std::vector<uint8_t>> draws;  // recording run: every draw
    std::vector<bool> rejected;               // marked run: draw i belongs to a rejected candidate
    size_t next = 0;
};
DrawScript *g_script = nullptr;

void draw_generate(const br_prng_class **, void *out, size_t len) {
    DrawScript &s = *g_script;
    auto *b = static_cast<uint8_t *>(out);
    for (size_t i = 0; i < len; i++) {
        s.state = s.state * 6364136223846793005u + 1442695040888963407u;
        b[i] = static_cast<uint8_t>(s.state >> 56);
    }
    if (s.record) {
        s.draws.emplace_back(b, b + len);
    } else {
        const size_t i = s.next++;
        if (i >= s.rejected.size() || !s.rejected[i]) KV_SECRET(out, len);
    }
}
const br_prng_class kScriptedDraws = {sizeof(rsa::Rng), salt_init, draw_generate, salt_update};

// Whether a candidate draw became the prime `be` (big-endian, f bytes): the
// draw holds the candidate's 31-bit limbs, least significant first, one per
// little-endian 32-bit word (bit 31 dropped); the prime search then forces
// the two lowest and the two highest bits, so those limbs are skipped.
bool draw_became(const std::vector<uint8_t> &draw, const uint8_t *be, size_t f) {
    const size_t nbits = 8 * f, limbs = (nbits + 30) / 31;
    if (draw.size() != 4 * limbs) return false;
    for (size_t k = 1; k + 2 < limbs; k++) {
        uint32_t limb = 0;
        for (size_t j = 0; j < 31; j++) {
            const size_t bit = 31 * k + j;
            if ((be[f - 1 - bit / 8] >> (bit % 8)) & 1) limb |= uint32_t{1} << j;
        }
        const uint32_t w = uint32_t{draw[4 * k]} | uint32_t{draw[4 * k + 1]} << 8 | uint32_t{draw[4 * k + 2]} << 16 |
                           uint32_t{draw[4 * k + 3]} << 24;
        if ((w & 0x7FFFFFFF) != limb) return false;
    }
    return true;
}

TEST(RsaConstantTime, KeyGenerationOnSecretDraws) {
    for (const uint32_t e : {uint32_t{65537}, uint32_t{3}}) {
        const rsa::Params P{2048, e};
        SCOPED_TRACE(e);
        const size_t F = P.field_bytes();
        Bytes pk(P.modulus_bytes()), sk(P.secret_key_bytes()), pk2(pk.size()), sk2(sk.size());

        // Recording run: the draws, grouped by candidate (a candidate draw,
        // then the bases of its Miller-Rabin rounds, all shorter).
        DrawScript script;
        g_script = &script;
        rsa::Rng rec{&kScriptedDraws};
        ASSERT_EQ(rsa::generate_keypair(P, pk.data(), sk.data(), rec), 0);
        KV_PUBLIC(pk.data(), pk.size());
        KV_PUBLIC(sk.data(), sk.size());
        ASSERT_FALSE(script.draws.empty());
        const size_t candidate_bytes = script.draws[0].size();
        size_t kept = 0, candidates = 0;
        bool in_kept = false;
        for (const std::vector<uint8_t> &d : script.draws) {
            if (d.size() == candidate_bytes) {
                candidates++;
                in_kept = draw_became(d, sk.data(), F) || draw_became(d, sk.data() + F, F);
                kept += in_kept ? 1 : 0;
            } else {
                ASSERT_LT(d.size(), candidate_bytes) << "a draw neither a candidate nor a base";
            }
            script.rejected.push_back(!in_kept);
        }
        // The two primes were found among the candidates (and only there).
        ASSERT_EQ(kept, 2u) << "the draws that became p and q were not found";
        std::printf("RSA-2048 e=%u: %zu draws, %zu candidates, 2 kept\n", static_cast<unsigned>(e),
                    script.draws.size(), candidates);

        // Marked run: the same draws, the kept ones secret.
        script.state = DrawScript{}.state;
        script.record = false;
        rsa::Rng marked{&kScriptedDraws};
        const int rc = rsa::generate_keypair(P, pk2.data(), sk2.data(), marked);
        KV_PUBLIC(pk2.data(), pk2.size());  // the public key is published
        KV_PUBLIC(sk2.data(), sk2.size());
        g_script = nullptr;
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(script.next, script.draws.size());
        EXPECT_EQ(pk2, pk);
        EXPECT_EQ(sk2, sk);
    }
}

TEST(RsaConstantTime, SignOnSecretKey) {
    const Json v = Json::load("tests/vectors/rsa/rsa_pss_openssl_generated.json");
    ASSERT_EQ(v["groups"].size(), 4u);
    for (const Json &g : v["groups"].list()) {
        const rsa::Params P{static_cast<unsigned>(g["keySize"].i64()), static_cast<uint32_t>(g["e"].i64())};
        SCOPED_TRACE(g["family"].s());
        Bytes sk = g["secretKey_module_format"].bytes();
        const Bytes pk = g["publicKey_module_format"].bytes();
        ASSERT_EQ(sk.size(), P.secret_key_bytes());
        const size_t F = P.field_bytes(), half = P.bits / 2;

        KV_SECRET(sk.data(), sk.size());
        // Declared public, for p and for q, what BearSSL treats as their
        // lengths: their first byte, on which it branches to skip leading
        // zero bytes (never zero in our keys: exactly B/2 bits); and their top
        // 31-bit limb, from which it derives the bit length that bounds its
        // loops (for B/2 = 1024 the top bit alone, for 1536 the top 17 bits).
        const size_t top_limb_bits = half - 31 * ((half - 1) / 31);
        const size_t public_bits = top_limb_bits > 8 ? top_limb_bits : 8;
        declassify_top_bits(sk.data(), public_bits);
        declassify_top_bits(sk.data() + F, public_bits);

        rsa::Rng rng{&kSecretSalt};
        Bytes sig(P.modulus_bytes());
        const uint8_t msg[] = "constant time";
        int rc = rsa::pss_sign(P, sig.data(), msg, sizeof msg - 1, sk.data(), rng);
        KV_PUBLIC(sig.data(), sig.size());  // the signature is published
        KV_PUBLIC(sk.data(), sk.size());
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(rsa::pss_verify(P, sig.data(), sig.size(), msg, sizeof msg - 1, pk.data()), 0);
    }
}

}  // namespace
}  // namespace kv::test
