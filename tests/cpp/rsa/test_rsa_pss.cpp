// RSASSA-PSS signing and verification (RFC 8017 sections 8.1.1 and 8.1.2)
// through the families' entry points: round trips with canaries, the salt
// draw, every rejection of verification, odd modulus sizes, and the failures
// of signing on bad keys (a failing random generator: for every family at
// once in tests/cpp/common/test_sign_contract.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/randombytes.h"
#include "common/sign_api.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/rsa/pss_model.h"
#include "tests/cpp/rsa/rsa_test_keys.h"

namespace {

using kv::test::Bytes;
using kv::test::key2048;

using SignFn = int (*)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
using VerifyFn = int (*)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);

const Bytes kMsg = {'k', 'e', 'l', 'v', 'a', 'r', 'i', 'n'};

Bytes sha256_of(const Bytes &m) { return kv::test::sha256({{m.data(), m.size()}}); }

// s = RSASP1(EM) with BearSSL's raw private operation: signs any encoding.
Bytes raw_sign(const Bytes &em, const Bytes &sk) {
    Bytes x(em);
    auto key = kv::test::bearssl_key(sk, 2048);
    EXPECT_EQ(br_rsa_i31_private(x.data(), &key), 1u);
    return x;
}

// m = RSAVP1(s) with BearSSL's raw public operation.
Bytes raw_open(const Bytes &sig, const Bytes &pk, uint32_t e) {
    Bytes x(sig);
    uint8_t eb[3] = {0x01, 0x00, 0x01}, e3[1] = {0x03};
    br_rsa_public_key key{const_cast<uint8_t *>(pk.data()), pk.size(), e == 3 ? e3 : eb, size_t(e == 3 ? 1 : 3)};
    EXPECT_EQ(br_rsa_i31_public(x.data(), x.size(), &key), 1u);
    return x;
}

struct Family {
    const char *name;
    uint32_t e;
    SignFn sign;
    VerifyFn verify;
    VerifyFn other_exponent_verify;
};
const Family kFamilies[] = {
    {"rsa2048pss", 65537, rsa2048pss_crypto_sign_signature, rsa2048pss_crypto_sign_verify,
     rsa2048e3pss_crypto_sign_verify},
    {"rsa2048e3pss", 3, rsa2048e3pss_crypto_sign_signature, rsa2048e3pss_crypto_sign_verify,
     rsa2048pss_crypto_sign_verify},
};

TEST(RsaPss, SignDrawsOneSaltAndWritesExactlyL) {
    for (const auto &f : kFamilies) {
        SCOPED_TRACE(f.name);
        const auto &k = key2048(f.e);
        kv::test::rng_reset();
        Bytes buf(256 + 33, 0xa5);  // canaries around an output at an odd address
        size_t siglen = 0;
        ASSERT_EQ(f.sign(buf.data() + 17, &siglen, kMsg.data(), kMsg.size(), k.sk.data()), 0);
        EXPECT_EQ(siglen, 256u);
        EXPECT_EQ(kv::test::rng_calls(), 1);
        EXPECT_EQ(kv::test::rng_bytes(), 32u);
        for (size_t i = 0; i < 17; i++) EXPECT_EQ(buf[i], 0xa5);
        for (size_t i = 17 + 256; i < buf.size(); i++) EXPECT_EQ(buf[i], 0xa5);
        Bytes sig(buf.begin() + 17, buf.begin() + 17 + 256);
        EXPECT_EQ(f.verify(sig.data(), sig.size(), kMsg.data(), kMsg.size(), k.pk.data()), 0);
        EXPECT_EQ(f.other_exponent_verify(sig.data(), sig.size(), kMsg.data(), kMsg.size(), k.pk.data()), -1);
        // An empty message (null pointer, length 0) signs and verifies.
        ASSERT_EQ(f.sign(sig.data(), &siglen, nullptr, 0, k.sk.data()), 0);
        EXPECT_EQ(f.verify(sig.data(), sig.size(), nullptr, 0, k.pk.data()), 0);
    }
}

TEST(RsaPss, ScriptedSaltGivesTheModelEncoding) {
    for (const auto &f : kFamilies) {
        SCOPED_TRACE(f.name);
        const auto &k = key2048(f.e);
        Bytes salt(32);
        for (size_t i = 0; i < 32; i++) salt[i] = uint8_t(0xc0 + i);
        kv::test::rng_reset();
        kv::test::rng_script(salt.data(), salt.size());
        Bytes sig(256);
        size_t siglen = 0;
        ASSERT_EQ(f.sign(sig.data(), &siglen, kMsg.data(), kMsg.size(), k.sk.data()), 0);
        auto mhash = sha256_of(kMsg);
        EXPECT_EQ(raw_open(sig, k.pk, f.e), kv::test::pss_encode_model(mhash.data(), salt.data(), 32, 256, 2047));
        kv::test::rng_reset();
    }
}

// Verification must answer -1 for each of these and never write or over-read.
TEST(RsaPss, VerificationRejections) {
    const auto &k = key2048(65537);
    Bytes sig(256);
    size_t siglen = 0;
    ASSERT_EQ(rsa2048pss_crypto_sign_signature(sig.data(), &siglen, kMsg.data(), kMsg.size(), k.sk.data()), 0);
    auto mhash = sha256_of(kMsg);
    Bytes salt(32, 0x42);
    auto model = [&](size_t slen, kv::test::Tweak t) {
        Bytes s(slen, 0x42);
        return raw_sign(kv::test::pss_encode_model(mhash.data(), s.data(), slen, 256, 2047, t), k.sk);
    };
    // n + 1, as 256 bytes (n is odd, so no carry leaves the last byte).
    Bytes n_plus_1(k.pk);
    n_plus_1[255]++;

    struct Case {
        std::string name;
        Bytes sig, msg, pk;
    };
    Bytes pk_zero_top(k.pk);
    pk_zero_top[0] = 0;
    Bytes pk_shifted(k.pk.begin(), k.pk.end() - 1);
    pk_shifted.insert(pk_shifted.begin(), 0);
    Bytes pk_even(k.pk);
    pk_even[255] &= 0xfe;
    Bytes flipped(sig);
    flipped[100] ^= 0x08;
    Bytes longer(sig);
    longer.push_back(0);
    Bytes leading_zero(sig);
    leading_zero.insert(leading_zero.begin(), 0);
    Bytes other_msg(kMsg);
    other_msg.back() ^= 1;
    const std::vector<Case> cases = {
        {"empty signature", {}, kMsg, k.pk},
        {"signature L-1 bytes", Bytes(sig.begin(), sig.end() - 1), kMsg, k.pk},
        {"signature L+1 bytes (trailing 00)", longer, kMsg, k.pk},
        {"signature L+1 bytes (leading 00)", leading_zero, kMsg, k.pk},
        {"modulus byte 0 zeroed", sig, kMsg, pk_zero_top},
        {"modulus shifted right by a byte", sig, kMsg, pk_shifted},
        {"even modulus", sig, kMsg, pk_even},
        {"signature = n", k.pk, kMsg, k.pk},
        {"signature = n + 1", n_plus_1, kMsg, k.pk},
        {"signature all ff", Bytes(256, 0xff), kMsg, k.pk},
        {"signature 0", Bytes(256, 0), kMsg, k.pk},
        {"signature 1", [] { Bytes b(256, 0); b[255] = 1; return b; }(), kMsg, k.pk},
        {"bit flipped in signature", flipped, kMsg, k.pk},
        {"other message", sig, other_msg, k.pk},
        {"salt length 20", model(20, {}), kMsg, k.pk},
        {"salt length 0", model(0, {}), kMsg, k.pk},
        {"salt length 48", model(48, {}), kMsg, k.pk},
        {"trailer 0xcc", model(32, {.trailer = 0xcc}), kMsg, k.pk},
        {"top bit set", model(32, {.set_top_bits = true}), kMsg, k.pk},
        {"separator missing", model(32, {.separator = 0}), kMsg, k.pk},
        {"nonzero in PS", model(32, {.ps_byte = 7}), kMsg, k.pk},
        {"H altered", model(32, {.flip_h_bit = 9}), kMsg, k.pk},
    };
    // The model's salt-32 encoding signed raw is accepted: the cases above
    // differ from it in one respect each.
    EXPECT_EQ(rsa2048pss_crypto_sign_verify(model(32, {}).data(), 256, kMsg.data(), kMsg.size(), k.pk.data()), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Exact-size heap copies: a read past any of them is an ASan error.
        Bytes s(c.sig), m(c.msg), pk(c.pk);
        EXPECT_EQ(rsa2048pss_crypto_sign_verify(s.data(), s.size(), m.data(), m.size(), pk.data()), -1);
        EXPECT_EQ(s, c.sig);
        EXPECT_EQ(pk, c.pk);
    }
}

// Moduli of 2041 and 2044 bits given as 256 bytes (byte 0 nonzero): emBits =
// modBits - 1 follows the modulus, and for 2041 bits EM is 255 bytes, so the
// first byte of RSAVP1's output must be zero.
TEST(RsaPss, ModulusBitLengthsThatAreNotMultiplesOfEight) {
    struct Source {
        static void init(const br_prng_class **, const void *, const void *, size_t) {}
        static void gen(const br_prng_class **, void *out, size_t len) {
            ASSERT_EQ(randombytes(static_cast<uint8_t *>(out), len), 0);
        }
        static void upd(const br_prng_class **, const void *, size_t) {}
    };
    static const br_prng_class vt = {sizeof(void *), Source::init, Source::gen, Source::upd};
    const br_prng_class *ctx = &vt;
    kv::test::rng_reset();
    for (unsigned bits : {2041u, 2044u}) {
        SCOPED_TRACE(bits);
        Bytes priv(BR_RSA_KBUF_PRIV_SIZE(2048)), pub(BR_RSA_KBUF_PUB_SIZE(2048));
        br_rsa_private_key sk;
        br_rsa_public_key pk;
        ASSERT_EQ(br_rsa_i31_keygen(&ctx, &sk, priv.data(), &pk, pub.data(), bits, 65537), 1u);
        ASSERT_EQ(pk.nlen, 256u);
        Bytes n(pk.n, pk.n + 256);
        unsigned em_bits = bits - 1;
        size_t em_len = (em_bits + 7) / 8;
        auto mhash = sha256_of(kMsg);
        for (uint8_t salt_seed = 0;; salt_seed++) {
            Bytes salt(32, salt_seed);
            auto em = kv::test::pss_encode_model(mhash.data(), salt.data(), 32, em_len, em_bits);
            Bytes x(256 - em_len, 0);
            x.insert(x.end(), em.begin(), em.end());
            Bytes s(x);
            ASSERT_EQ(br_rsa_i31_private(s.data(), &sk), 1u);
            EXPECT_EQ(rsa2048pss_crypto_sign_verify(s.data(), 256, kMsg.data(), kMsg.size(), n.data()), 0);
            if (em_len == 256) break;
            // The same EM behind a nonzero first byte: rejected (when that is still below n).
            x[0] = 1;
            if (std::memcmp(x.data(), n.data(), 256) >= 0) continue;
            s = x;
            ASSERT_EQ(br_rsa_i31_private(s.data(), &sk), 1u);
            EXPECT_EQ(rsa2048pss_crypto_sign_verify(s.data(), 256, kMsg.data(), kMsg.size(), n.data()), -1);
            break;
        }
    }
}

// Signing with sk fails, with the signature wiped, the length 0 and nothing
// written outside.
void expect_refused(SignFn sign, const Bytes &sk) {
    Bytes buf(256 + 32, 0xa5);
    size_t siglen = 777;
    kv::test::rng_reset();
    EXPECT_EQ(sign(buf.data() + 16, &siglen, kMsg.data(), kMsg.size(), sk.data()), -1);
    EXPECT_EQ(siglen, 0u);
    EXPECT_EQ(Bytes(buf.begin() + 16, buf.begin() + 16 + 256), Bytes(256, 0));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 16), Bytes(16, 0xa5));
    EXPECT_EQ(Bytes(buf.begin() + 16 + 256, buf.end()), Bytes(16, 0xa5));
}

// Secret keys that BearSSL's private operation refuses.
TEST(RsaPss, SignFailsOnBadFactors) {
    const auto &k = key2048(65537);
    const size_t F = 128;
    struct Case {
        std::string name;
        std::function<void(Bytes &)> spoil;
    };
    const std::vector<Case> cases = {
        {"p even", [](Bytes &sk) { sk[F - 1] &= 0xfe; }},
        {"q even", [](Bytes &sk) { sk[2 * F - 1] &= 0xfe; }},
        {"p zero", [](Bytes &sk) { std::fill(sk.begin(), sk.begin() + F, 0); }},
        {"q zero", [](Bytes &sk) { std::fill(sk.begin() + F, sk.begin() + 2 * F, 0); }},
        {"all zero", [](Bytes &sk) { std::fill(sk.begin(), sk.end(), 0); }},
        {"p = 1, q = 1", [](Bytes &sk) {
             std::fill(sk.begin(), sk.begin() + 2 * F, 0);
             sk[F - 1] = 1;
             sk[2 * F - 1] = 1;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes sk(k.sk);
        c.spoil(sk);
        expect_refused(rsa2048pss_crypto_sign_signature, sk);
    }
}

// Secret keys whose CRT fields do not belong together, which BearSSL's
// private operation accepts: its result is checked before release (s^e must
// give back EM modulo p·q), so signing fails and wipes the signature instead
// of returning one that does not verify. Both exponents.
TEST(RsaPss, SignChecksThePrivateResult) {
    const size_t F = 128;
    auto field = [](Bytes &sk, size_t i) { return sk.begin() + static_cast<long>(i * F); };
    struct Case {
        std::string name;
        std::function<void(Bytes &)> spoil;
    };
    const std::vector<Case> cases = {
        {"dP bit flipped", [](Bytes &sk) { sk[2 * F + 5] ^= 0x10; }},
        {"dQ bit flipped", [](Bytes &sk) { sk[3 * F + 100] ^= 0x01; }},
        {"qInv bit flipped", [](Bytes &sk) { sk[4 * F + 64] ^= 0x80; }},
        {"qInv zero", [&](Bytes &sk) { std::fill(field(sk, 4), field(sk, 5), 0); }},
        {"dP and dQ swapped", [&](Bytes &sk) { std::swap_ranges(field(sk, 2), field(sk, 3), field(sk, 3)); }},
        {"p < q (p and q swapped)", [&](Bytes &sk) { std::swap_ranges(field(sk, 0), field(sk, 1), field(sk, 1)); }},
        {"p = q", [&](Bytes &sk) { std::copy(field(sk, 0), field(sk, 1), field(sk, 1)); }},
        {"p = q, dQ = dP", [&](Bytes &sk) {
             std::copy(field(sk, 0), field(sk, 1), field(sk, 1));
             std::copy(field(sk, 2), field(sk, 3), field(sk, 3));
         }},
    };
    for (uint32_t e : {65537u, 3u}) {
        const auto &k = key2048(e);
        SignFn sign = e == 3 ? rsa2048e3pss_crypto_sign_signature : rsa2048pss_crypto_sign_signature;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name + ", e = " + std::to_string(e));
            Bytes sk(k.sk);
            c.spoil(sk);
            expect_refused(sign, sk);
        }
        // The unspoilt key still signs, and the signature verifies.
        Bytes sig(256);
        size_t siglen = 0;
        ASSERT_EQ(sign(sig.data(), &siglen, kMsg.data(), kMsg.size(), k.sk.data()), 0);
        VerifyFn verify = e == 3 ? rsa2048e3pss_crypto_sign_verify : rsa2048pss_crypto_sign_verify;
        EXPECT_EQ(verify(sig.data(), 256, kMsg.data(), kMsg.size(), k.pk.data()), 0);
        // The other exponent family refuses the key: its signature would be
        // one that family cannot verify. Nothing is released.
        SignFn other = e == 3 ? rsa2048pss_crypto_sign_signature : rsa2048e3pss_crypto_sign_signature;
        Bytes refused(256, 0xa5);
        EXPECT_EQ(other(refused.data(), &siglen, kMsg.data(), kMsg.size(), k.sk.data()), -1);
        EXPECT_EQ(refused, Bytes(256, 0));
    }
}

}  // namespace
