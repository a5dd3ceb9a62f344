// SHA-512 (FIPS 180-4) against the standard's examples and an independent
// implementation's digests; the streaming interface against the one-shot one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "components/sha2/sha512.h"
#include "tests/cpp/common/hex.h"

using kv::sha2::SHA512_CTX;
using kv::test::hex;

namespace {

std::string digest_hex(const std::vector<uint8_t> &m) {
    uint8_t out[64];
    kv::sha2::crypto_hash_sha512(out, m.data(), m.size());
    return hex(out, 64);
}

std::vector<uint8_t> bytes_of(const std::string &s) { return {s.begin(), s.end()}; }

// Examples of FIPS 180-4 (NIST "Cryptographic Standards and Guidelines:
// examples with intermediate values", SHA-512).
TEST(Sha512, FipsExamples) {
    EXPECT_EQ(digest_hex(bytes_of("abc")),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(digest_hex({}),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    EXPECT_EQ(digest_hex(bytes_of("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                                  "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu")),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
              "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
}

// One million 'a', fed in pieces of odd, varying sizes (1, 3, 5, ... bytes),
// so that pieces straddle block boundaries in every way.
TEST(Sha512, MillionAStreamedInOddPieces) {
    const std::vector<uint8_t> a(1000, 'a');
    SHA512_CTX ctx;
    kv::sha2::SHA512_Init(&ctx);
    size_t left = 1000000, piece = 1;
    while (left) {
        const size_t n = piece < left ? piece : left;
        kv::sha2::SHA512_Update(&ctx, a.data(), n);
        left -= n;
        piece = piece + 2 > 999 ? 1 : piece + 2;
    }
    uint8_t out[64];
    kv::sha2::SHA512_Final(out, &ctx);
    EXPECT_EQ(hex(out, 64),
              "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
              "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b");
}

// Lengths around the padding boundaries (112 bytes leave no room for the
// 16-byte length field in the same block). Message byte i is (7 i + 3) mod 256.
// Expected digests were computed with Python's hashlib (an independent SHA-512).
TEST(Sha512, PaddingBoundaries) {
    struct Case { size_t len; const char *hex; };
    const Case cases[] = {
        {1, "e45bf5817ddf94aa2f7a407071f0eedc6beb98f768b4cd33d1176d44d1563a45a5d7212290eb7670c6786b13591aedac86478993895e8b24e612014abaa6ba04"},
        {111, "68cffa6d0d76f309c9ce0d35280939f8e25990c43b7b086ccdf709be35b07d4ddba599541ff2b1c19d34ea49aeafb9659adb7ac3c0b078bb30a22d57fc6687ef"},
        {112, "d0865c524d1dddf7c23b799c413f5adcd7caefd3f66a9b49750ec81066012c25a8bcf94ddea6dc525691673097ca40e0101e897fc97218cfdb0704084e2bef4b"},
        {113, "606314353bd419f9f7720e8297f2af8a9ed5f0bb0bed29b716bf18e34577623ae7effa46f496bd4282134e7e895284a4760a910d2ad8ec11e9dd75863058cd9c"},
        {127, "e0b6a20f1c0c88970a9340152cd5a1c1ecf3d3b8de55102741879438079473540133b812706e5dbec322c8c9523b6fc8c6d16ee626e87ad5fe3d2916afedc369"},
        {128, "99b16f17aa0b969a5b8f08f367719d516e330ccd2660b6f0688ec031dbc783de50a1cd185a2568dba75070a2403d17d4741d163578515dfd2ff756ddfe4d47b1"},
        {129, "a1556e29185778aa5991e34b8884c840d589f0fbb4b8ed590e51e9ac4eb03a008125000db2671f8fe7f485b59a77b518670078ecb41a54b4cd02a7f1d2ca4c6d"},
        {239, "18ee83f30261c3c645d52aee6a209105b25bba39d33845ef48984cc238e4f21661fb7bd7dd4336f71c40fe87d95e5115d6c7be52e0d3e7e7877d24500b5b58df"},
        {240, "9d60ee60d29ec4fa0b9690c04c1c29413bbe3ed345639182d9d53dcc05926b77b04f4fec1562fb85182954c96b7cbb5d5e4410251ff4f352d09a2da90419fb13"},
        {255, "c2e3bb67012f9eb526202efa59997933f7d3e75e7ded738818bc27d94977f4573afddb1b2793745701e62affa3b7a1c8262c992a321f488a6b1942a4795bab98"},
        {256, "e49c208e41556e859d1a52d14784a061c2d5ae2c8690a5360e9f9344f60861c1362a9ec05a9f08a4167b3da41bdd122a387413dd06976470e4beff5053f2ac71"},
        {1000, "00e36fccf193e59697a92b5ab24666ce6326d7fa16bf10832d0991ddc591112e9dfa6a636950ed9c4d67344a760654c2ff7785e1d60094d651038735b5dccabd"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> m(c.len);
        for (size_t i = 0; i < c.len; i++) m[i] = static_cast<uint8_t>(7 * i + 3);
        EXPECT_EQ(digest_hex(m), c.hex) << "length " << c.len;
    }
}

// Any split of a message into pieces (empty pieces included) gives the
// one-shot digest.
TEST(Sha512, StreamingEqualsOneShotOnRandomSplits) {
    std::mt19937_64 rng(12345);
    for (int trial = 0; trial < 200; trial++) {
        std::vector<uint8_t> m(rng() % 700);
        for (auto &b : m) b = static_cast<uint8_t>(rng());
        uint8_t one[64], streamed[64];
        kv::sha2::crypto_hash_sha512(one, m.data(), m.size());
        SHA512_CTX ctx;
        kv::sha2::SHA512_Init(&ctx);
        size_t pos = 0;
        while (pos < m.size()) {
            const size_t n = std::min<size_t>(rng() % 300, m.size() - pos);
            kv::sha2::SHA512_Update(&ctx, m.data() + pos, n);
            pos += n;
        }
        kv::sha2::SHA512_Final(streamed, &ctx);
        ASSERT_EQ(hex(one, 64), hex(streamed, 64)) << "length " << m.size();
    }
}

}  // namespace
