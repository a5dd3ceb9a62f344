// SHA3-256, SHA3-512, SHAKE128 and SHAKE256 (FIPS 202) against CPython's
// hashlib: random inputs absorbed in random pieces and outputs squeezed in
// random pieces must give hashlib's digest (tests/vectors/keccak/shake_hashlib.json).
#include <gtest/gtest.h>

#include "components/keccak/keccak.h"
#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"

namespace kv::test {
namespace {

// Runs each vector case through the incremental sponge calls, then through the matching one-shot
// helper. The algorithm name picks the rate for init and the suffix byte for finalize; absorb and
// squeeze take input and output in the piece lengths the case lists. A context has to go through
// init, absorb, finalize and squeeze in that order. The squeezed bytes are compared with the
// stored digest, and the one-shot result with the squeezed bytes.
TEST(ShakeAgainstHashlib, PiecewiseAbsorbAndSqueeze) {
    Json doc = Json::load("tests/vectors/keccak/shake_hashlib.json");
    size_t n = 0;
    for (const Json &c : doc["cases"].list()) {
        const std::string &alg = c["alg"].s();
        uint32_t rate;
        uint8_t ds;
        // FIPS 202 puts the domain suffix and the first padding bit in this byte, lowest bit
        // first: 01 then 1 gives 0x06, 1111 then 1 gives 0x1F.
        if (alg == "sha3_256") rate = keccak::SHA3_256_RATE, ds = 0x06;
        else if (alg == "sha3_512") rate = keccak::SHA3_512_RATE, ds = 0x06;
        else if (alg == "shake128") rate = keccak::SHAKE128_RATE, ds = 0x1F;
        else if (alg == "shake256") rate = keccak::SHAKE256_RATE, ds = 0x1F;
        else FAIL() << "unknown algorithm " << alg;
        Bytes in = unhex(c["input"].s());
        keccak::Ctx ctx;
        keccak::init(ctx, rate);
        size_t pos = 0;
        for (const Json &p : c["pieces"].list()) {
            keccak::absorb(ctx, in.data() + pos, static_cast<size_t>(p.i64()));
            pos += static_cast<size_t>(p.i64());
        }
        // Pieces that did not add up to the input would have hashed another message.
        ASSERT_EQ(pos, in.size());
        keccak::finalize(ctx, ds);
        Bytes out(static_cast<size_t>(c["outlen"].i64()));
        pos = 0;
        for (const Json &p : c["out_pieces"].list()) {
            keccak::squeeze(ctx, out.data() + pos, static_cast<size_t>(p.i64()));
            pos += static_cast<size_t>(p.i64());
        }
        ASSERT_EQ(pos, out.size());
        EXPECT_EQ(hex(out), c["digest"].s()) << alg << " input of " << in.size() << " bytes";
        // The one-shot helpers agree.
        Bytes one(out.size());
        // The SHA3 helpers take no output length, so outlen has to be 32 or 64 here.
        if (alg == "sha3_256") keccak::sha3_256(one.data(), in.data(), in.size());
        if (alg == "sha3_512") keccak::sha3_512(one.data(), in.data(), in.size());
        if (alg == "shake128") keccak::shake128(one.data(), one.size(), in.data(), in.size());
        if (alg == "shake256") keccak::shake256(one.data(), one.size(), in.data(), in.size());
        EXPECT_EQ(one, out) << alg;
        n++;
    }
    // Without the count, an empty case list would pass.
    EXPECT_EQ(n, 128u);
}

}  // namespace
}  // namespace kv::test
