// Micro-benchmark of the RSA-PSS families: our full signing and verification
// (SHA-256 of the message, EMSA-PSS of RFC 8017 section 9.1, the salt draw)
// against BearSSL's raw RSA primitives br_rsa_i31_private and
// br_rsa_i31_public on the same keys, to show what the PSS layer adds; and
// the check of the private result that signing makes before release
// (components/rsa/private_check.h) against one raw public operation; and
// the stack wipe that follows each BearSSL call with secrets (row "wipe":
// its own rate, and its time as a share of the raw private operation).
// Usage: rsa_bench [seconds per timed batch, default 0.02]
#include <bearssl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "common/sign_api.h"
#include "components/rsa/bearssl_scrub.h"
#include "components/rsa/private_check.h"

namespace {

using Clock = std::chrono::steady_clock;
using KeypairFn = int (*)(uint8_t *, uint8_t *);
using SignFn = int (*)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
using VerifyFn = int (*)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);

struct Family {
    const char *name;
    unsigned bits;
    uint32_t e;
    KeypairFn keypair;
    SignFn sign;
    VerifyFn verify;
};

const Family kFamilies[] = {
    {"rsa2048pss", 2048, 65537, rsa2048pss_crypto_sign_keypair, rsa2048pss_crypto_sign_signature,
     rsa2048pss_crypto_sign_verify},
    {"rsa3072pss", 3072, 65537, rsa3072pss_crypto_sign_keypair, rsa3072pss_crypto_sign_signature,
     rsa3072pss_crypto_sign_verify},
    {"rsa2048e3pss", 2048, 3, rsa2048e3pss_crypto_sign_keypair, rsa2048e3pss_crypto_sign_signature,
     rsa2048e3pss_crypto_sign_verify},
    {"rsa3072e3pss", 3072, 3, rsa3072e3pss_crypto_sign_keypair, rsa3072e3pss_crypto_sign_signature,
     rsa3072e3pss_crypto_sign_verify},
};

// Seconds per call of a and of b: the best of `rounds` timed batches of about
// `budget` seconds each, the batches of a and b alternating so that a change
// in the machine's load hits both alike.
template <class A, class B>
std::pair<double, double> per_call(A &&a, B &&b, double budget, int rounds) {
    long batch = 1;
    for (;;) {  // size the batch on a
        auto t0 = Clock::now();
        for (long i = 0; i < batch; i++) a();
        if (std::chrono::duration<double>(Clock::now() - t0).count() > budget) break;
        batch *= 2;
    }
    double best_a = 1e9, best_b = 1e9;
    for (int r = 0; r < rounds; r++) {
        auto t0 = Clock::now();
        for (long i = 0; i < batch; i++) a();
        auto t1 = Clock::now();
        for (long i = 0; i < batch; i++) b();
        auto t2 = Clock::now();
        best_a = std::min(best_a, std::chrono::duration<double>(t1 - t0).count() / double(batch));
        best_b = std::min(best_b, std::chrono::duration<double>(t2 - t1).count() / double(batch));
    }
    return {best_a, best_b};
}

}  // namespace

int main(int argc, char **argv) {
    double budget = argc > 1 ? std::atof(argv[1]) : 0.02;
    const int rounds = 41;
    const uint8_t msg[64] = {'b', 'e', 'n', 'c', 'h'};
    std::printf("%-13s %-7s %12s %12s %8s\n", "family", "op", "ours ops/s", "raw ops/s", "added");
    for (const auto &f : kFamilies) {
        const size_t L = f.bits / 8, F = f.bits / 16;
        std::vector<uint8_t> pk(L), sk(5 * F), sig(L), x(L);
        if (f.keypair(pk.data(), sk.data()) != 0) return 1;
        size_t siglen = 0;
        if (f.sign(sig.data(), &siglen, msg, sizeof msg, sk.data()) != 0) return 1;

        br_rsa_private_key key{f.bits, sk.data(), F, sk.data() + F, F, sk.data() + 2 * F, F,
                               sk.data() + 3 * F, F, sk.data() + 4 * F, F};
        uint8_t e65537[3] = {1, 0, 1}, e3[1] = {3};
        br_rsa_public_key pub{pk.data(), L, f.e == 3 ? e3 : e65537, size_t(f.e == 3 ? 1 : 3)};
        volatile uint32_t sink = 0;

        // Signing: ours = hash + salt draw + encode + private op; raw = the private op alone.
        auto [ours_sign, raw_sign] = per_call(
            [&] { sink = sink + uint32_t(f.sign(sig.data(), &siglen, msg, sizeof msg, sk.data())); },
            [&] {
                std::memcpy(x.data(), sig.data(), L);
                x[0] &= 0x7f;
                sink = sink + br_rsa_i31_private(x.data(), &key);
            },
            budget, rounds);
        // The stack wipe after each BearSSL call (one per signature; two per
        // key generation): its cost against the raw private operation.
        // The batch is sized on the private operation, the slower of the two.
        auto [raw_sign2, wipe] = per_call(
            [&] {
                std::memcpy(x.data(), sig.data(), L);
                x[0] &= 0x7f;
                sink = sink + br_rsa_i31_private(x.data(), &key);
            },
            [&] { kv::rsa::scrub_after_bearssl(); }, budget, rounds);
        // Verification: ours = length checks + public op + hash + decode; raw = copy + public op.
        auto [ours_vrfy, raw_vrfy] = per_call(
            [&] { sink = sink + uint32_t(f.verify(sig.data(), L, msg, sizeof msg, pk.data())); },
            [&] {
                std::memcpy(x.data(), sig.data(), L);
                sink = sink + br_rsa_i31_public(x.data(), L, &pub);
            },
            budget, rounds);
        // The check of the private result: ours = p·q, public op, compare;
        // raw = copy + public op under the stored modulus.
        std::vector<uint8_t> em(sig);
        if (br_rsa_i31_public(em.data(), L, &pub) != 1) return 1;
        const kv::rsa::Params params{f.bits, f.e};
        if (kv::rsa::check_private_result(params, sig.data(), em.data(), sk.data()) != 0) return 1;
        auto [ours_check, raw_check] = per_call(
            [&] { sink = sink + uint32_t(kv::rsa::check_private_result(params, sig.data(), em.data(), sk.data())); },
            [&] {
                std::memcpy(x.data(), sig.data(), L);
                sink = sink + br_rsa_i31_public(x.data(), L, &pub);
            },
            budget, rounds);
        if (f.verify(sig.data(), L, msg, sizeof msg, pk.data()) != 0) return 1;
        std::printf("%-13s %-7s %12.1f %12.1f %7.2f%%\n", f.name, "sign", 1 / ours_sign, 1 / raw_sign,
                    100 * (ours_sign / raw_sign - 1));
        std::printf("%-13s %-7s %12.0f %12.1f %7.4f%%\n", f.name, "wipe", 1 / wipe, 1 / raw_sign2,
                    100 * wipe / raw_sign2);
        std::printf("%-13s %-7s %12.1f %12.1f %7.2f%%\n", f.name, "verify", 1 / ours_vrfy, 1 / raw_vrfy,
                    100 * (ours_vrfy / raw_vrfy - 1));
        std::printf("%-13s %-7s %12.1f %12.1f %7.2f%%   (the check in signing: %.1f%% of a signature)\n", f.name,
                    "check", 1 / ours_check, 1 / raw_check, 100 * (ours_check / raw_check - 1),
                    100 * ours_check / ours_sign);
    }
    return 0;
}
