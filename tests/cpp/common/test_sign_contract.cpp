// The contract of common/sign_api.h, once over every family of the build
// (common/family.h): what each entry point leaves in its outputs and lengths.
//
// Randomness is scripted from a fixed pseudo-random stream, so a run draws
// the same each time. Each draw of key generation and of every signing form
// is made to fail in turn, from the first until the operation no longer
// reaches it: the result must be -1 with the outputs zeroed, the length 0 and
// no draw after the failed one; the first draw the operation does not reach
// gives the key or signature of the unfailed run. Every output sits at an odd
// address between canary bytes, which every call must leave intact, and
// starts as stale bytes, so that a wipe and an untouched byte can be told
// apart. Opening a signed message that is invalid or short zeroes the room
// given for it. The attached forms also work with the message already inside
// the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/family.h"
#include "tests/cpp/common/fake_randombytes.h"
#include "tests/cpp/common/hex.h"

namespace kv::test {
namespace {

using kv::Family;
using kv::kFamilies;
using kv::kFamilyCount;

constexpr uint8_t kCanary = 0xA5;  // around every output
constexpr uint8_t kStale = 0x5A;   // in every output before the call
constexpr size_t kGuard = 16;

// Draws tried one by one; a longer operation (RSA key generation: thousands
// of draws, and failing draw k replays the prime search up to it) gets these
// first ones, its middle draw and its last one.
constexpr long kEveryDraw = 32;

// An output of n bytes at an odd offset in a larger buffer: canaries before
// and after it, stale bytes in it.
class Guarded {
public:
    Guarded(size_t n, size_t offset) : n_(n), off_(offset), buf_(offset + n + kGuard, kCanary) {
        std::fill_n(buf_.begin() + static_cast<long>(off_), n_, kStale);
    }
    uint8_t *data() { return buf_.data() + off_; }
    const uint8_t *data() const { return buf_.data() + off_; }
    size_t size() const { return n_; }
    Bytes bytes(size_t from, size_t to) const { return Bytes(data() + from, data() + to); }
    Bytes bytes() const { return bytes(0, n_); }
    bool canaries_intact() const {
        return std::all_of(buf_.begin(), buf_.begin() + static_cast<long>(off_), is_canary) &&
               std::all_of(buf_.begin() + static_cast<long>(off_ + n_), buf_.end(), is_canary);
    }
    bool zero() const { return bytes() == Bytes(n_, 0); }

private:
    static bool is_canary(uint8_t b) { return b == kCanary; }
    size_t n_, off_;
    Bytes buf_;
};

// n bytes of a splitmix64 stream.
Bytes stream(uint64_t seed, size_t n) {
    Bytes s(n);
    for (size_t i = 0; i < n; i += 8) {
        uint64_t z = (seed += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        z ^= z >> 31;
        std::memcpy(&s[i], &z, std::min<size_t>(8, n - i));
    }
    return s;
}

// Randomness for one run: the stream, with draw number fail_at failing
// (none when negative).
void script(const Bytes &s, long fail_at) {
    rng_reset();
    rng_script(s.data(), s.size());
    rng_fail_only(fail_at);
}

// The draws to fail for an operation that makes `draws` of them.
std::vector<long> draws_to_fail(long draws) {
    std::vector<long> ks;
    for (long k = 0; k < draws && k < kEveryDraw; k++) ks.push_back(k);
    if (draws > kEveryDraw) ks.insert(ks.end(), {draws / 2, draws - 1});
    return ks;
}

size_t odd_offset(long k) { return 1 + 2 * static_cast<size_t>(k % 4); }

const Family &family(size_t i) { return kFamilies[i]; }

// One key pair per family for the signing tests, at odd addresses.
struct Keys {
    Guarded pk, sk;
};
const Keys &keys_of(const Family &f) {
    static std::map<std::string, Keys> cache;
    auto it = cache.find(f.prefix);
    if (it == cache.end()) {
        rng_reset();
        Keys k{Guarded(f.pk_bytes, 3), Guarded(f.sk_bytes, 5)};
        if (f.keypair(k.pk.data(), k.sk.data()) != 0) throw std::runtime_error("key generation failed");
        it = cache.emplace(f.prefix, std::move(k)).first;
    }
    return it->second;
}

class SignContract : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override { rng_reset(); }
    void TearDown() override { rng_reset(); }
    const Family &f = family(GetParam());
};

// The families that offer the attached forms (crypto_sign, crypto_sign_open).
class AttachedContract : public SignContract {};

TEST_P(SignContract, KeyGenerationFailsAtEveryDraw) {
    const Bytes s = stream(1000 + GetParam(), 2 << 20);
    script(s, -1);
    Guarded pk0(f.pk_bytes, 1), sk0(f.sk_bytes, 3);
    ASSERT_EQ(f.keypair(pk0.data(), sk0.data()), 0);
    const long draws = rng_calls();
    ASSERT_LT(rng_bytes(), s.size()) << "the script must serve every draw";
    EXPECT_TRUE(pk0.canaries_intact() && sk0.canaries_intact());
    EXPECT_NE(pk0.bytes(), Bytes(f.pk_bytes, kStale));
    EXPECT_NE(sk0.bytes(), Bytes(f.sk_bytes, kStale));
    std::vector<long> ks = draws_to_fail(draws);
    if (draws <= kEveryDraw) ks.push_back(draws);  // not reached: the same key as without failure
    std::printf("%-13s key generation: %ld draws, %zu of them failed in turn\n", f.prefix, draws,
                ks.size() - (draws <= kEveryDraw));
    for (long k : ks) {
        SCOPED_TRACE("draw " + std::to_string(k) + " of " + std::to_string(draws) + " fails");
        script(s, k);
        Guarded pk(f.pk_bytes, odd_offset(k)), sk(f.sk_bytes, odd_offset(k + 1));
        const int rc = f.keypair(pk.data(), sk.data());
        EXPECT_TRUE(pk.canaries_intact() && sk.canaries_intact());
        if (k == draws) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(pk.bytes(), pk0.bytes());
            EXPECT_EQ(sk.bytes(), sk0.bytes());
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_TRUE(pk.zero());
            EXPECT_TRUE(sk.zero());
            EXPECT_EQ(rng_calls(), k + 1) << "drew again after the failure";
        }
    }
}

const uint8_t kContext[] = {'c', 'o', 'n', 't', 'e', 'x', 't'};

// One signing form of a family: detached or attached, with or without a
// context string, and how to check what it wrote.
struct SignForm {
    std::string what;
    bool attached;
    std::function<int(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *)> sign;
    // Whether out[0..len) is a valid signature (detached) or signed message
    // (attached) of m[0..mlen) under pk.
    std::function<bool(const uint8_t *out, size_t len, const uint8_t *m, size_t mlen, const uint8_t *pk)> valid;
};

// out[0..len) opens, with the function given, to exactly m[0..mlen).
bool opens_to(const std::function<int(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *)> &open,
              const uint8_t *out, size_t len, const uint8_t *m, size_t mlen, const uint8_t *pk) {
    Bytes msg(len);
    size_t got = 0;
    return open(msg.data(), &got, out, len, pk) == 0 && got == mlen && std::equal(m, m + mlen, msg.begin());
}

std::vector<SignForm> sign_forms(const Family &f) {
    std::vector<SignForm> forms = {
        {"signature", false, f.signature,
         [&f](const uint8_t *out, size_t len, const uint8_t *m, size_t mlen, const uint8_t *pk) {
             return f.verify(out, len, m, mlen, pk) == 0;
         }}};
    if (f.sign)
        forms.push_back({"sign", true, f.sign, [&f](const uint8_t *out, size_t len, const uint8_t *m, size_t mlen,
                                                    const uint8_t *pk) { return opens_to(f.open, out, len, m, mlen, pk); }});
    if (f.signature_ctx) {
        auto ctx_sign = [](SignCtxFn fn) {
            return [fn](uint8_t *out, size_t *len, const uint8_t *m, size_t mlen, const uint8_t *sk) {
                return fn(out, len, m, mlen, kContext, sizeof kContext, sk);
            };
        };
        auto open_ctx = [&f](uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk) {
            return f.open_ctx(m, mlen, sm, smlen, kContext, sizeof kContext, pk);
        };
        forms.push_back({"signature_ctx", false, ctx_sign(f.signature_ctx),
                         [&f](const uint8_t *out, size_t len, const uint8_t *m, size_t mlen, const uint8_t *pk) {
                             return f.verify_ctx(out, len, m, mlen, kContext, sizeof kContext, pk) == 0;
                         }});
        forms.push_back({"sign_ctx", true, ctx_sign(f.sign_ctx),
                         [open_ctx](const uint8_t *out, size_t len, const uint8_t *m, size_t mlen,
                                    const uint8_t *pk) { return opens_to(open_ctx, out, len, m, mlen, pk); }});
    }
    return forms;
}

TEST_P(SignContract, SigningFailsAtEveryDraw) {
    const Keys &keys = keys_of(f);
    Guarded msg(33, 1);
    for (size_t i = 0; i < msg.size(); i++) msg.data()[i] = static_cast<uint8_t>(7 * i + 1);
    const Bytes s = stream(2000 + GetParam(), 1 << 16);
    for (const SignForm &form : sign_forms(f)) {
        SCOPED_TRACE(form.what);
        const size_t out_bytes = form.attached ? msg.size() + f.sig_bytes : f.sig_bytes;
        script(s, -1);
        Guarded out0(out_bytes, 1);
        size_t len0 = 12345;
        ASSERT_EQ(form.sign(out0.data(), &len0, msg.data(), msg.size(), keys.sk.data()), 0);
        const long draws = rng_calls();
        EXPECT_EQ(len0, out_bytes);
        EXPECT_TRUE(out0.canaries_intact());
        EXPECT_TRUE(form.valid(out0.data(), len0, msg.data(), msg.size(), keys.pk.data()));
        std::vector<long> ks = draws_to_fail(draws);
        if (draws <= kEveryDraw) ks.push_back(draws);
        std::printf("%-13s %-13s: %ld draws, %zu of them failed in turn\n", f.prefix, form.what.c_str(), draws,
                    ks.size() - (draws <= kEveryDraw));
        for (long k : ks) {
            SCOPED_TRACE("draw " + std::to_string(k) + " of " + std::to_string(draws) + " fails");
            script(s, k);
            Guarded out(out_bytes, odd_offset(k));
            size_t len = 12345;
            const int rc = form.sign(out.data(), &len, msg.data(), msg.size(), keys.sk.data());
            EXPECT_TRUE(out.canaries_intact());
            if (k == draws) {
                EXPECT_EQ(rc, 0);
                EXPECT_EQ(len, out_bytes);
                EXPECT_EQ(out.bytes(), out0.bytes());
            } else {
                EXPECT_EQ(rc, -1);
                EXPECT_EQ(len, 0u);
                EXPECT_TRUE(out.zero());
                EXPECT_EQ(rng_calls(), k + 1) << "drew again after the failure";
            }
        }
    }
}

// Verification answers 0 or -1 and nothing else: 0 for a valid signature,
// -1 for one with a byte changed, an empty one, or a changed message.
TEST_P(SignContract, VerificationAnswersZeroOrMinusOne) {
    const Keys &keys = keys_of(f);
    const Bytes msg = stream(6, 20);
    struct Verifier {
        std::string what;
        SignFn sign;
        std::function<int(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *)> verify;
    };
    std::vector<Verifier> verifiers = {{"verify", f.signature, f.verify}};
    if (f.verify_ctx)
        verifiers.push_back({"verify_ctx", nullptr,
                             [this](const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                    const uint8_t *pk) {
                                 return f.verify_ctx(sig, siglen, m, mlen, kContext, sizeof kContext, pk);
                             }});
    for (const Verifier &v : verifiers) {
        SCOPED_TRACE(v.what);
        Bytes sig(f.sig_bytes);
        size_t siglen = 0;
        if (v.sign)
            ASSERT_EQ(v.sign(sig.data(), &siglen, msg.data(), msg.size(), keys.sk.data()), 0);
        else
            ASSERT_EQ(f.signature_ctx(sig.data(), &siglen, msg.data(), msg.size(), kContext, sizeof kContext,
                                      keys.sk.data()),
                      0);
        EXPECT_EQ(v.verify(sig.data(), siglen, msg.data(), msg.size(), keys.pk.data()), 0);
        for (size_t at : {size_t{0}, siglen / 2, siglen - 1}) {
            Bytes bad = sig;
            bad[at] ^= 0x20;
            EXPECT_EQ(v.verify(bad.data(), siglen, msg.data(), msg.size(), keys.pk.data()), -1) << at;
        }
        EXPECT_EQ(v.verify(sig.data(), 0, msg.data(), msg.size(), keys.pk.data()), -1);
        Bytes other = msg;
        other[0] ^= 1;
        EXPECT_EQ(v.verify(sig.data(), siglen, other.data(), other.size(), keys.pk.data()), -1);
    }
}

// An empty message may be given as a null pointer: every form signs it, and
// a signed message of just a signature opens to the empty message.
TEST_P(SignContract, EmptyMessageAsNullPointer) {
    const Keys &keys = keys_of(f);
    for (const SignForm &form : sign_forms(f)) {
        SCOPED_TRACE(form.what);
        Guarded out(f.sig_bytes, 1);
        size_t len = 12345;
        ASSERT_EQ(form.sign(out.data(), &len, nullptr, 0, keys.sk.data()), 0);
        EXPECT_EQ(len, f.sig_bytes);
        EXPECT_TRUE(out.canaries_intact());
        EXPECT_TRUE(form.valid(out.data(), len, nullptr, 0, keys.pk.data()));
    }
}

// The message already in the output, where the signed message will hold it
// or at its start: the same signed message as from a separate buffer (same
// draws), which also opens in place.
TEST_P(AttachedContract, AttachedFormsInPlace) {
    const Keys &keys = keys_of(f);
    const Bytes msg = stream(3, 50), s = stream(4000 + GetParam(), 1 << 16);
    const size_t smlen = msg.size() + f.sig_bytes;
    script(s, -1);
    Bytes ref(smlen);
    size_t len = 0;
    ASSERT_EQ(f.sign(ref.data(), &len, msg.data(), msg.size(), keys.sk.data()), 0);
    for (size_t at : {size_t{0}, f.sig_bytes}) {
        SCOPED_TRACE("message at offset " + std::to_string(at));
        Guarded sm(smlen, 3);
        std::copy(msg.begin(), msg.end(), sm.data() + at);
        script(s, -1);
        ASSERT_EQ(f.sign(sm.data(), &len, sm.data() + at, msg.size(), keys.sk.data()), 0);
        EXPECT_EQ(len, smlen);
        EXPECT_EQ(sm.bytes(), ref);
        size_t mlen = 0;
        ASSERT_EQ(f.open(sm.data(), &mlen, sm.data(), smlen, keys.pk.data()), 0);
        EXPECT_EQ(sm.bytes(0, mlen), msg);
        EXPECT_TRUE(sm.canaries_intact());
    }
}

// Opening: a valid signed message gives the message and writes nothing past
// it; a changed byte, or fewer bytes than a signature, gives -1 with the
// room for the message (smlen bytes) zeroed and the length 0.
TEST_P(AttachedContract, OpeningWritesTheMessageOrZeroes) {
    const Keys &keys = keys_of(f);
    const Bytes msg = stream(5, 40);
    struct Opener {
        std::string what;
        std::function<int(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *)> open;
        std::function<int(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *)> sign;
    };
    std::vector<Opener> openers = {{"open", f.open, f.sign}};
    if (f.open_ctx)
        openers.push_back({"open_ctx",
                           [this](uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk) {
                               return f.open_ctx(m, mlen, sm, smlen, kContext, sizeof kContext, pk);
                           },
                           [this](uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk) {
                               return f.sign_ctx(sm, smlen, m, mlen, kContext, sizeof kContext, sk);
                           }});
    for (const Opener &o : openers) {
        SCOPED_TRACE(o.what);
        Bytes sm(msg.size() + f.sig_bytes);
        size_t smlen = 0;
        ASSERT_EQ(o.sign(sm.data(), &smlen, msg.data(), msg.size(), keys.sk.data()), 0);
        Guarded m(smlen, 1);
        size_t mlen = 12345;
        ASSERT_EQ(o.open(m.data(), &mlen, sm.data(), smlen, keys.pk.data()), 0);
        EXPECT_EQ(mlen, msg.size());
        EXPECT_EQ(m.bytes(0, mlen), msg);
        EXPECT_EQ(m.bytes(mlen, smlen), Bytes(smlen - mlen, kStale)) << "written past the message";
        EXPECT_TRUE(m.canaries_intact());
        struct Bad {
            std::string what;
            Bytes sm;
        };
        std::vector<Bad> bad;
        for (size_t at : {size_t{0}, smlen / 2, smlen - 1}) {
            Bytes b = sm;
            b[at] ^= 0x04;
            bad.push_back({"byte " + std::to_string(at) + " changed", b});
        }
        bad.push_back({"one byte short of a signature", Bytes(sm.begin(), sm.begin() + static_cast<long>(f.sig_bytes) - 1)});
        bad.push_back({"empty", Bytes()});
        for (const Bad &b : bad) {
            SCOPED_TRACE(b.what);
            Guarded out(b.sm.size(), 3);
            mlen = 12345;
            EXPECT_EQ(o.open(out.data(), &mlen, b.sm.data(), b.sm.size(), keys.pk.data()), -1);
            EXPECT_EQ(mlen, 0u);
            EXPECT_TRUE(out.zero());
            EXPECT_TRUE(out.canaries_intact());
        }
    }
    // A signed message opened under a different context string is refused alike.
    if (f.open_ctx) {
        Bytes sm(msg.size() + f.sig_bytes);
        size_t smlen = 0, mlen = 12345;
        ASSERT_EQ(f.sign(sm.data(), &smlen, msg.data(), msg.size(), keys.sk.data()), 0);
        Guarded out(smlen, 5);
        EXPECT_EQ(f.open_ctx(out.data(), &mlen, sm.data(), smlen, kContext, sizeof kContext, keys.pk.data()), -1);
        EXPECT_EQ(mlen, 0u);
        EXPECT_TRUE(out.zero());
        EXPECT_TRUE(out.canaries_intact());
    }
}

std::string family_name(const ::testing::TestParamInfo<size_t> &i) { return kFamilies[i.param].prefix; }

// The rows of the families that offer the attached forms.
std::vector<size_t> attached_rows() {
    std::vector<size_t> rows;
    for (size_t i = 0; i < kFamilyCount; i++)
        if (kFamilies[i].sign) rows.push_back(i);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Families, SignContract, ::testing::Range<size_t>(0, kFamilyCount), family_name);
INSTANTIATE_TEST_SUITE_P(Families, AttachedContract, ::testing::ValuesIn(attached_rows()), family_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AttachedContract);  // a build without such a family

}  // namespace
}  // namespace kv::test
