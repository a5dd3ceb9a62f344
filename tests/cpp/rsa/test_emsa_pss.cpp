// EMSA-PSS encoding and verification (RFC 8017 sections 9.1.1 and 9.1.2):
// the library's encoder against an independent model, and every rejection
// branch of the verifier on crafted encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/rsa/emsa_pss.h"
#include "tests/cpp/rsa/pss_model.h"

namespace {

using kv::test::pss_encode_model;
using kv::test::Tweak;

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + 37 * i + (i >> 3));
    return v;
}

// emLen, emBits combinations: the two family sizes (emBits = 8·emLen - 1) and
// moduli whose bit length is not a multiple of 8.
struct Shape {
    size_t em_len;
    unsigned em_bits;
};
const Shape kShapes[] = {{256, 2047}, {384, 3071}, {256, 2043}, {255, 2040}, {66, 521}};

TEST(EmsaPss, EncoderMatchesModel) {
    for (auto s : kShapes) {
        for (uint8_t seed : {0, 1, 0x80, 0xff}) {
            auto mhash = pattern(32, seed), salt = pattern(32, uint8_t(seed + 5));
            auto want = pss_encode_model(mhash.data(), salt.data(), 32, s.em_len, s.em_bits);
            // Canaries on both sides of the output, at an odd address.
            std::vector<uint8_t> buf(s.em_len + 33, 0x5a);
            kv::rsa::emsa_pss_encode(mhash.data(), salt.data(), buf.data() + 17, s.em_len, s.em_bits);
            EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 17, buf.begin() + 17 + long(s.em_len)), want)
                << s.em_len << "/" << s.em_bits;
            for (size_t i = 0; i < 17; i++) EXPECT_EQ(buf[i], 0x5a);
            for (size_t i = 17 + s.em_len; i < buf.size(); i++) EXPECT_EQ(buf[i], 0x5a);
            EXPECT_EQ(kv::rsa::emsa_pss_verify(mhash.data(), want.data(), s.em_len, s.em_bits), 0);
        }
    }
}

struct Case {
    std::string name;
    size_t slen;
    Tweak tweak;
    bool other_hash;  // verify against a different message digest
    bool valid;
};

TEST(EmsaPss, EveryRejectionBranch) {
    const std::vector<Case> cases = {
        {"valid", 32, {}, false, true},
        {"salt length 0", 0, {}, false, false},
        {"salt length 20", 20, {}, false, false},
        {"salt length 31", 31, {}, false, false},
        {"salt length 33", 33, {}, false, false},
        {"salt length 64", 64, {}, false, false},
        {"trailer 0xbd", 32, {.trailer = 0xbd}, false, false},
        {"trailer 0x00", 32, {.trailer = 0x00}, false, false},
        {"top bits set", 32, {.set_top_bits = true}, false, false},
        {"PS first byte nonzero", 32, {.ps_byte = 0}, false, false},
        {"PS last byte nonzero", 32, {.ps_byte = -2}, false, false},
        {"separator 0x00", 32, {.separator = 0x00}, false, false},
        {"separator 0x02", 32, {.separator = 0x02}, false, false},
        {"separator 0x81", 32, {.separator = 0x81}, false, false},
        {"H bit 0 flipped", 32, {.flip_h_bit = 0}, false, false},
        {"H bit 255 flipped", 32, {.flip_h_bit = 255}, false, false},
        {"other message", 32, {}, true, false},
    };
    for (auto s : kShapes) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name + " @ " + std::to_string(s.em_len) + "/" + std::to_string(s.em_bits));
            if (s.em_len < c.slen + 32 + 2) continue;  // salt does not fit this shape
            auto mhash = pattern(32, 3), salt = pattern(c.slen, 9);
            Tweak t = c.tweak;
            size_t ps_len = s.em_len - c.slen - 32 - 2;
            if (t.ps_byte == -2) t.ps_byte = int(ps_len) - 1;
            if (t.ps_byte >= int(ps_len) || (c.tweak.ps_byte == -2 && ps_len == 0)) continue;
            // With no PS the separator is DB's first byte, whose top bits the
            // verifier clears (9.1.2 step 9): 0x81 then reads as 0x01.
            if (ps_len == 0 && t.separator == 0x81 && 8 * s.em_len != s.em_bits) continue;
            if (t.set_top_bits && 8 * s.em_len == s.em_bits) continue;
            auto em = pss_encode_model(mhash.data(), salt.data(), c.slen, s.em_len, s.em_bits, t);
            auto check = c.other_hash ? pattern(32, 4) : mhash;
            // Exactly em_len readable bytes: ASan reports any read past them.
            std::vector<uint8_t> exact(em);
            EXPECT_EQ(kv::rsa::emsa_pss_verify(check.data(), exact.data(), s.em_len, s.em_bits), c.valid ? 0 : -1);
        }
    }
}

TEST(EmsaPss, LengthsOutOfRangeAreRejected) {
    auto mhash = pattern(32, 1), salt = pattern(32, 2);
    auto em = pss_encode_model(mhash.data(), salt.data(), 32, 256, 2047);
    EXPECT_EQ(kv::rsa::emsa_pss_verify(mhash.data(), em.data(), 256, 2047), 0);
    EXPECT_EQ(kv::rsa::emsa_pss_verify(mhash.data(), em.data(), 256, 2040), -1);  // emLen too long for emBits
    EXPECT_EQ(kv::rsa::emsa_pss_verify(mhash.data(), em.data(), 256, 2049), -1);  // emBits above 8·emLen
    EXPECT_EQ(kv::rsa::emsa_pss_verify(mhash.data(), em.data(), 65, 519), -1);    // below hLen + sLen + 2
    std::vector<uint8_t> big(kv::rsa::kMaxModulusBytes + 1, 0);
    EXPECT_EQ(kv::rsa::emsa_pss_verify(mhash.data(), big.data(), big.size(), unsigned(8 * big.size() - 1)), -1);
}

}  // namespace
