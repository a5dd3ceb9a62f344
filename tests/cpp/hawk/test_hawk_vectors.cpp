// HAWK-512 / HAWK-1024 against the reference's vectors: verification verdicts
// on valid and malformed cases (component and signing unit), deterministic
// signing byte for byte, signing with the interoperability keys, the KAT
// files' signed messages, and the KAT signatures regenerated from the KAT
// generator's random stream.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "components/hawk/codec.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/hawk/hawk_test_util.h"
#include "tests/cpp/hawk/kat_reader.h"
#include "tests/cpp/hawk/nist_drbg.h"

using namespace kvtest;

namespace {

// Any value other than 9 selects the HAWK-1024 file, so a further parameter set would need its own
// branch here and in `kat_file`.
const char *family_file(unsigned logn) { return logn == 9 ? "hawk512.json" : "hawk1024.json"; }

// Every kind of malformed case in the suite. All are invalid for the
// reference's verify (which receives the actual length). Our detached
// verification reads only the first 555 / 1221 bytes of a longer signature,
// so it accepts the two "extended" cases: that difference is intended.
const std::map<std::string, bool> kInvalidKinds = {
    // reason -> our detached verification accepts it
    {"salt_bitflip_first", false},      {"salt_bitflip_last", false},
    {"s1_signbit_flip", false},         {"s1_lowbits_flip", false},
    {"s1_unary_flip", false},           {"s1_last_byte_unused_bit", false},
    {"padding_first_byte_nonzero", false}, {"padding_last_byte_nonzero", false},
    {"truncated_1", false},             {"extended_1_zero", true},
    {"extended_1_nonzero", true},       {"wrong_message_bitflip", false},
    {"wrong_message_extra_byte", false}, {"wrong_message_empty", false},
    {"wrong_pk_other_key", false},      {"pk_q00_signbit_flip", false},
    {"pk_q00_lowbits_flip", false},     {"pk_q01_flip", false},
    {"pk_padding_nonzero", false},      {"pk_truncated_1", false},
    {"sig_all_zero", false},            {"symbreak_violated", false},
    {"s1_coeff_out_of_range", false},   {"s1_coeff_max_decodable", false},
};

// The test parameter is logn, 9 or 10. The scripted randombytes state is global to the process, so
// it is reset on both sides of each test: a script or call count left by one test cannot reach the
// next, even when an ASSERT ends a test early.
class HawkVectors : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { kv::test::rng_reset(); }
    void TearDown() override { kv::test::rng_reset(); }
};

TEST_P(HawkVectors, ValidCasesVerify) {
    const unsigned logn = GetParam();
    const Api api = api_for(logn);
    Json j = Json::load(vec_path(family_file(logn)));
    // The exact count matters: with an empty or shortened list the loop below would pass without
    // checking anything.
    ASSERT_EQ(j["valid"].size(), 10u);
    for (const Json &c : j["valid"].list()) {
        auto pk = c["pk"].bytes(), msg = c["msg"].bytes(), sig = c["sig"].bytes();
        ASSERT_TRUE(c["reference_verify"].b);
        EXPECT_TRUE(comp_verify(logn, sig, msg, pk)) << "tcId " << c["tcId"].i64();
        EXPECT_EQ(api.verify(sig.data(), sig.size(), msg.data(), msg.size(), pk.data()), 0);
        // The recorded layout: salt || enc(s1) || zero padding.
        const size_t used = static_cast<size_t>(c["s1_encoded_len"].i64());
        // Salt, encoded s1 and padding must add up to the whole signature, so the two recorded
        // lengths leave no byte unaccounted for.
        const size_t pad = static_cast<size_t>(c["padding_len"].i64());
        EXPECT_EQ(params_of(logn).salt_bytes + used + pad, sig.size());
    }
}

TEST_P(HawkVectors, InvalidCasesRejected) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    const Api api = api_for(logn);
    Json j = Json::load(vec_path(family_file(logn)));
    // Together with the check on `seen` at the end, this shows that each kind occurs exactly once.
    // With 24 kinds and 24 cases, one repeated reason would leave at most 23 entries in `seen`.
    ASSERT_EQ(j["invalid"].size(), kInvalidKinds.size());
    std::set<std::string> seen;
    // Scratch output for the decoders; only their accept or reject verdict is compared.
    std::vector<int16_t> s1(P.n), q00(P.n), q01(P.n);
    for (const Json &c : j["invalid"].list()) {
        const std::string reason = c["reason"].s();
        SCOPED_TRACE("tcId " + std::to_string(c["tcId"].i64()) + " " + reason);
        auto kind = kInvalidKinds.find(reason);
        ASSERT_NE(kind, kInvalidKinds.end()) << "case kind not handled";
        seen.insert(reason);
        ASSERT_EQ(c["expected"].s(), "invalid");
        auto pk = c["pk"].bytes(), msg = c["msg"].bytes(), sig = c["sig"].bytes();
        ASSERT_EQ(sig.size(), static_cast<size_t>(c["sig_len"].i64()));
        // The component with the actual lengths: the reference's verdict.
        EXPECT_EQ(comp_verify(logn, sig, msg, pk), c["reference_verify"].b);
        // Decoding verdicts agree with the reference's decoders.
        const bool sig_dec = sig.size() == P.sig_bytes && kv::hawk::decode_signature(P, sig.data(), s1.data());
        // The decoders take a bare pointer and no length, so the size test must come first: the
        // short circuit keeps a truncated buffer from being decoded. A signature that is one byte
        // too long also counts as not decodable here.
        const bool pk_dec = pk.size() == P.pk_bytes && kv::hawk::decode_public(P, pk.data(), q00.data(), q01.data());
        EXPECT_EQ(sig_dec, c["reference_sig_decodes"].b);
        EXPECT_EQ(pk_dec, c["reference_pk_decodes"].b);
        // Present only on some cases. It records the reference's verdict on the signature cut to
        // its nominal length, which must agree with the flag in `kInvalidKinds`.
        if (c.has("reference_verify_first_siglen_bytes")) {
            EXPECT_EQ(kind->second, c["reference_verify_first_siglen_bytes"].b);
        }
        // The signing unit reads exactly PK bytes of key: only full-length keys go in.
        if (pk.size() == P.pk_bytes) {
            // The unit returns 0 for accept and -1 for reject. A truncated signature goes in with
            // its real, shorter size and must give -1, while the two extended kinds must give 0.
            EXPECT_EQ(api.verify(sig.data(), sig.size(), msg.data(), msg.size(), pk.data()), kind->second ? 0 : -1);
        }
    }
    EXPECT_EQ(seen.size(), kInvalidKinds.size());
}

TEST_P(HawkVectors, SecretKeyInteroperability) {
    const unsigned logn = GetParam();
    const Api api = api_for(logn);
    const auto &P = params_of(logn);
    Json j = Json::load(vec_path(family_file(logn)));
    ASSERT_EQ(j["sk_interop"].size(), 3u);
    for (const Json &c : j["sk_interop"].list()) {
        auto sk = c["sk"].bytes(), pk = c["pk"].bytes(), msg = c["msg"].bytes();
        auto ref = c["reference_sig"].bytes();
        ASSERT_EQ(msg.size(), static_cast<size_t>(c["msg_len"].i64()));
        EXPECT_TRUE(comp_verify(logn, ref, msg, pk));
        // No script is loaded, so signing does not replay the recorded draws: each result must
        // differ from the reference signature and still verify under the same public key.
        for (int rep = 0; rep < 3; rep++) {
            std::vector<uint8_t> sig(P.sig_bytes);
            size_t siglen = 0;
            ASSERT_EQ(api.signature(sig.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
            ASSERT_EQ(siglen, P.sig_bytes);
            EXPECT_NE(sig, ref);
            EXPECT_EQ(api.verify(sig.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
        }
    }
}

TEST_P(HawkVectors, SignDeterministicMatchesReference) {
    const unsigned logn = GetParam();
    const Api api = api_for(logn);
    Json j = Json::load(vec_path(logn == 9 ? "hawk512_sign_det.json" : "hawk1024_sign_det.json"));
    ASSERT_EQ(j["tests"].size(), 8u);
    for (const Json &c : j["tests"].list()) {
        SCOPED_TRACE("tcId " + std::to_string(c["tcId"].i64()));
        auto sk = c["sk"].bytes(), pk = c["pk"].bytes(), msg = c["msg"].bytes();
        auto want = c["sig"].bytes();
        // Each signing attempt takes two draws, so a case recorded with 3 attempts must list 6.
        // Cases with more than one attempt also exercise the signer's retry path.
        ASSERT_EQ(c["draws"].size(), 2 * static_cast<size_t>(c["attempts"].i64()));
        // Component with a scripted callback.
        ScriptedRng rng;
        std::vector<uint8_t> all;
        for (size_t i = 0; i < c["draws"].size(); i++) {
            // The draws are kept in two forms: one by one for the component's callback, and joined
            // in `all` for the signing unit.
            rng.draws.push_back(c["draws"][i].bytes());
            ASSERT_EQ(rng.draws.back().size(), static_cast<size_t>(c["draw_sizes"][i].i64()));
            all.insert(all.end(), rng.draws.back().begin(), rng.draws.back().end());
        }
        auto sig = comp_sign(logn, ScriptedRng::cb, &rng, msg, sk);
        EXPECT_EQ(hex(sig.data(), sig.size()), hex(want.data(), want.size()));
        // Equal bytes alone would not show that the draws were requested as recorded. These two
        // checks demand that every draw was used, none was requested beyond the list, and each
        // request had the recorded size.
        EXPECT_EQ(rng.next, rng.draws.size());
        EXPECT_FALSE(rng.overrun || rng.size_mismatch);
        // Signing unit with randombytes scripted.
        kv::test::rng_reset();
        // The joined script carries no boundaries between draws. The call count checked below is
        // what ties the unit to one randombytes call per recorded draw.
        kv::test::rng_script(all.data(), all.size());
        std::vector<uint8_t> sig2(want.size());
        size_t siglen = 0;
        ASSERT_EQ(api.signature(sig2.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
        EXPECT_EQ(sig2, want);
        EXPECT_EQ(kv::test::rng_calls(), static_cast<long>(c["draws"].size()));
        EXPECT_EQ(api.verify(sig2.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
        EXPECT_TRUE(c["reference_verify"].b);
    }
}

const char *kat_file(unsigned logn) { return logn == 9 ? "PQCsignKAT_184.rsp" : "PQCsignKAT_360.rsp"; }

TEST_P(HawkVectors, KatSignedMessagesOpen) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    const Api api = api_for(logn);
    auto kat = read_kat(vec_path(kat_file(logn)));
    ASSERT_EQ(kat.size(), 100u);
    for (const auto &e : kat) {
        SCOPED_TRACE("count " + std::to_string(e.count));
        ASSERT_EQ(e.pk.size(), P.pk_bytes);
        ASSERT_EQ(e.sk.size(), P.sk_bytes);
        ASSERT_EQ(e.msg.size(), e.mlen);
        // A signed message is the message followed by the signature, with no length field. The
        // checks on `sm` and `msg` sizes come before the comparisons because those index by `mlen`
        // and `smlen`.
        ASSERT_EQ(e.smlen, e.mlen + P.sig_bytes);
        ASSERT_EQ(e.sm.size(), e.smlen);
        ASSERT_TRUE(std::equal(e.msg.begin(), e.msg.end(), e.sm.begin()));
        std::vector<uint8_t> m(e.smlen);
        size_t mlen = 0;
        ASSERT_EQ(api.open(m.data(), &mlen, e.sm.data(), e.smlen, e.pk.data()), 0);
        ASSERT_EQ(mlen, e.mlen);
        EXPECT_TRUE(std::equal(e.msg.begin(), e.msg.end(), m.begin()));
        // The signature part of the signed message, starting at offset `mlen`, must also pass as a
        // detached signature.
        EXPECT_EQ(api.verify(e.sm.data() + e.mlen, P.sig_bytes, e.msg.data(), e.mlen, e.pk.data()), 0);
        // The secret key's digest field is SHAKE256(pk).
        uint8_t hpub[64];
        // The digest is the last `hpub_bytes` of the secret key, hence the comparison counted back
        // from its end. The 64-byte buffer must be at least that long.
        kv::keccak::shake256(hpub, P.hpub_bytes, e.pk.data(), e.pk.size());
        EXPECT_TRUE(std::equal(hpub, hpub + P.hpub_bytes, e.sk.end() - static_cast<long>(P.hpub_bytes)));
    }
}

// Serves draws from the KAT generator's stream, one DRBG call per draw.
struct DrbgRng {
    NistDrbg *d;
    // Request boundaries matter: the DRBG updates its state after every call, so two calls of 16
    // bytes do not give the same stream as one call of 32. Requests must therefore be passed on
    // unsplit and unmerged.
    static void cb(void *ctx, void *dst, size_t len) {
        static_cast<DrbgRng *>(ctx)->d->randombytes(static_cast<uint8_t *>(dst), len);
    }
};

// Moves the KAT stream past the key generation: kgseed draws until the one
// that starts the secret key. Returns the number of draws, or 0 if not found.
size_t skip_keygen_draws(NistDrbg &d, const kv::hawk::Params &P, const std::vector<uint8_t> &sk) {
    // Must hold at least `kgseed_bytes` for every parameter set.
    uint8_t buf[40];
    // The bound turns a wrong seed or key into a failed test instead of an endless loop. Counting
    // from 1 keeps 0 free to mean not found.
    for (size_t i = 1; i <= 2000; i++) {
        d.randombytes(buf, P.kgseed_bytes);
        // Key generation may reject several seeds before it keeps one. Returning right after the
        // matching draw leaves the stream at the next draw, which is the first one signing will
        // use.
        if (std::equal(buf, buf + P.kgseed_bytes, sk.begin())) return i;
    }
    return 0;
}

TEST_P(HawkVectors, KatSignaturesReproducedFromGeneratorStream) {
    const unsigned logn = GetParam();
    const auto &P = params_of(logn);
    auto kat = read_kat(vec_path(kat_file(logn)));
    ASSERT_EQ(kat.size(), 100u);
    for (const auto &e : kat) {
        SCOPED_TRACE("count " + std::to_string(e.count));
        ASSERT_EQ(e.seed.size(), 48u);
        // Every KAT entry has its own seed, so the generator starts afresh for each and no entry
        // depends on the one before.
        NistDrbg d(e.seed.data());
        ASSERT_GT(skip_keygen_draws(d, P, e.sk), 0u);
        // Shares `d` with the skip above instead of copying it; signing must continue from exactly
        // that position, so the skip has to run first.
        DrbgRng rng{&d};
        auto sig = comp_sign(logn, DrbgRng::cb, &rng, e.msg, e.sk);
        EXPECT_TRUE(std::equal(sig.begin(), sig.end(), e.sm.begin() + static_cast<long>(e.mlen)));
    }
}

// Runs every test of the fixture once per parameter set; the lambda only supplies the readable
// suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Hawk, HawkVectors, ::testing::Values(9u, 10u),
                         [](const auto &i) { return i.param == 9 ? "Hawk512" : "Hawk1024"; });

}  // namespace
