// The tests' own JSON reader and hex helpers: what the vector files need is
// read exactly, and anything malformed or of the wrong kind throws (a reader
// that accepted it quietly would let a vector test pass on nothing).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"

using kv::test::Bytes;
using kv::test::hex;
using kv::test::Json;
using kv::test::unhex;

TEST(TestHex, RoundTripAndRejects) {
    EXPECT_EQ(unhex("00ff7Fa0"), (Bytes{0x00, 0xff, 0x7f, 0xa0}));
    EXPECT_EQ(unhex(""), Bytes{});
    EXPECT_EQ(hex(Bytes{0x00, 0xff, 0x7f, 0xa0}), "00ff7fa0");
    EXPECT_EQ(hex(nullptr, 0), "");
    // The even-length cases " 0", "0x" and "+1" can only be refused by checking each character; a
    // general number parser such as strtol would take the space, prefix or sign.
    for (const char *bad : {"0", "abc", "0g", " 0", "0x", "+1"}) EXPECT_THROW(unhex(bad), std::invalid_argument) << bad;
}

TEST(TestJson, ReadsWhatTheVectorFilesHold) {
    const Json j = Json::parse(
        " {\"a\": [1, -20, 0, 9007199254740993], \"s\": \"x\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u20ac\\ud83d\\ude00\","
        " \"t\": true, \"f\": false, \"n\": null, \"h\": \"0a0B\", \"o\": {}, \"e\": [], \"d\": 1.5e2} ");
    EXPECT_EQ(j.size(), 9u);
    ASSERT_EQ(j["a"].size(), 4u);
    EXPECT_EQ(j["a"][1].i64(), -20);
    // The value is 2^53 + 1; a detour through double would round it to 9007199254740992.
    EXPECT_EQ(j["a"][3].i64(), 9007199254740993);  // beyond double precision, read exactly
    // Escapes come out as UTF-8, and a surrogate pair joins into one code point: d83d de00 gives
    // 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, four bytes.
    EXPECT_EQ(j["s"].s(), "x\"\\/\b\f\n\r\t\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_TRUE(j["t"].boolean());
    EXPECT_FALSE(j["f"].boolean());
    EXPECT_EQ(j["n"].kind, Json::Null);
    EXPECT_EQ(j["h"].bytes(), (Bytes{0x0a, 0x0b}));
    EXPECT_EQ(j["o"].size(), 0u);
    EXPECT_TRUE(j["e"].list().empty());
    EXPECT_EQ(j["d"].num, 150.0);
    EXPECT_TRUE(j.has("a"));
    EXPECT_FALSE(j.has("z"));
    // Asking an array for a key answers false, whereas indexing it by a key throws.
    EXPECT_FALSE(j["a"].has("a"));
    EXPECT_TRUE(j["o"].keys_within({}));
    EXPECT_TRUE(j.keys_within({"a", "s", "t", "f", "n", "h", "o", "e", "d"}));
    // The list leaves out "d", so one unlisted member is enough to fail.
    EXPECT_FALSE(j.keys_within({"a", "s", "t", "f", "n", "h", "o", "e"}));
}

TEST(TestJson, RejectsMalformedText) {
    // Duplicate keys, lone surrogates, raw newlines in strings and text after the first value are
    // refused along with plain syntax errors.
    for (const char *bad : {"", "{", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\":1,}", "{a:1}", "{\"a\":1,\"a\":2}",
                            "\"abc", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"", "\"\\udc00\"", "\"a\nb\"", "01", "1.",
                            ".5", "-", "1e", "+1", "0x10", "NaN", "tru", "nul", "[] []", "{}x"})
        EXPECT_THROW(Json::parse(bad), std::runtime_error) << bad;
    EXPECT_THROW(Json::load("tests/vectors/no-such-file.json"), std::runtime_error);
}

TEST(TestJson, AccessOfTheWrongKindThrows) {
    // "big" is 2^63, one above the int64_t maximum; parsing must accept it, as only i64() is
    // expected to throw.
    const Json j = Json::parse("{\"n\": 1.5, \"s\": \"zz\", \"a\": [1], \"b\": true, \"big\": 9223372036854775808}");
    EXPECT_THROW(j["missing"], std::runtime_error);
    EXPECT_THROW(j["a"][1], std::runtime_error);
    EXPECT_THROW(j["a"]["k"], std::runtime_error);
    EXPECT_THROW(j[size_t{0}], std::runtime_error);
    EXPECT_THROW(j["n"].i64(), std::runtime_error);    // not an integer
    EXPECT_THROW(j["big"].i64(), std::runtime_error);  // beyond 64 bits
    EXPECT_THROW(j["s"].i64(), std::runtime_error);
    EXPECT_THROW(j["n"].s(), std::runtime_error);
    EXPECT_THROW(j["a"].boolean(), std::runtime_error);
    EXPECT_THROW(j["b"].size(), std::runtime_error);
    EXPECT_THROW(j["s"].list(), std::runtime_error);
    EXPECT_THROW(j["a"].bytes(), std::runtime_error);
    // "zz" has even length, so its digits are what fail; std::invalid_argument is not a
    // std::runtime_error, which keeps bad hex distinct from a wrong kind.
    EXPECT_THROW(j["s"].bytes(), std::invalid_argument);  // a string, but not hex
    // A non-object gives false even for an empty list, unlike the empty object above.
    EXPECT_FALSE(j["a"].keys_within({}));
}
