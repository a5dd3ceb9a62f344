// The HAWK-512 / HAWK-1024 signing units over the HAWK component (HAWK
// document; NIST signature API shapes): key pair, detached signature and
// verification, attached signing and opening, size and name getters. One
// template, instantiated by hawk512_api.cpp and hawk1024_api.cpp.
//
// Randomness: the component's callback has no result, so each call hands
// hrng a context on its stack that records a failure of randombytes; the
// operation then wipes its outputs and returns -1. After a failure hrng
// serves distinct filler bytes per draw (never used: the outputs are wiped),
// so the component's internal retry loops still come to an end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/randombytes.h"
#include "common/secure_zero.h"
#include "common/stack_arena.h"
#include "components/hawk/hawk.h"
#include "components/keccak/shake.h"

namespace kv::hawk_api {

struct RngCall {
    int failed;
    uint32_t filler_draws;
};

template <class T>
struct Unit {
    static constexpr unsigned LOGN = T::LOGN;
    static constexpr size_t N = size_t{1} << LOGN;
    static constexpr size_t PK = T::PUBLICKEYBYTES, SK = T::SECRETKEYBYTES, SIG = T::BYTES;
    static constexpr size_t KEYGEN_TMP = hawk::keygen_scratch_for(N);
    static constexpr size_t SIGN_TMP = hawk::sign_scratch_for(N);
    static constexpr size_t VERIFY_TMP = hawk::verify_scratch_for(N);

    // The component's random callback: dst[0..len) from randombytes.
    static void hrng(void *ctx, void *dst, size_t len) {
        auto *rc = static_cast<RngCall *>(ctx);
        uint8_t *d = static_cast<uint8_t *>(dst);
        if (!rc->failed && randombytes(d, len) == 0) return;
        rc->failed = 1;
        rc->filler_draws++;
        for (size_t i = 0; i < len; i++)
            d[i] = static_cast<uint8_t>((rc->filler_draws >> (8 * (i & 3))) ^ i);
    }

    // pk: PK bytes, sk: SK bytes. 0, or -1 with both outputs wiped.
    [[nodiscard]] static int keypair(uint8_t *pk, uint8_t *sk) {
        RngCall rc{0, 0};
        alignas(kArenaAlign) uint8_t tmp[KEYGEN_TMP];
        const int ok = hawk::hawk_keygen(LOGN, sk, pk, hrng, &rc, tmp, sizeof tmp);
        if (!ok || rc.failed) {
            secure_zero(pk, PK);
            secure_zero(sk, SK);
            return -1;
        }
        return 0;
    }

    // Signs m[0..mlen) into sig (SIG bytes) with sk (SK bytes). 0 with
    // *siglen = SIG, or -1 with sig wiped and *siglen unwritten.
    [[nodiscard]] static int signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk) {
        RngCall rc{0, 0};
        keccak::Shake256 sc;
        alignas(kArenaAlign) uint8_t tmp[SIGN_TMP];
        hawk::hawk_sign_start(&sc);
        hawk::shake_inject(&sc, m, mlen);
        const int ok = hawk::hawk_sign_finish(LOGN, hrng, &rc, sig, &sc, sk, tmp, sizeof tmp);
        if (!ok || rc.failed) {
            secure_zero(sig, SIG);
            return -1;
        }
        *siglen = SIG;
        return 0;
    }

    // Verifies the first SIG bytes of sig (siglen >= SIG) over m with pk (PK
    // bytes); bytes after them are not read. 0 when valid, -1 otherwise.
    [[nodiscard]] static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk) {
        if (siglen < SIG) return -1;
        keccak::Shake256 sc;
        alignas(kArenaAlign) uint8_t tmp[VERIFY_TMP];
        hawk::hawk_sign_start(&sc);
        hawk::shake_inject(&sc, m, mlen);
        return hawk::hawk_verify_finish(LOGN, sig, SIG, &sc, pk, PK, tmp, sizeof tmp) ? 0 : -1;
    }

    // Signed message m || signature into sm (mlen + SIG bytes; sm may equal
    // m). 0 with *smlen = mlen + SIG, or -1 with sm[0..mlen + SIG) wiped.
    [[nodiscard]] static int sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk) {
        if (sm != m && mlen > 0) std::memmove(sm, m, mlen);
        RngCall rc{0, 0};
        keccak::Shake256 sc;
        alignas(kArenaAlign) uint8_t tmp[SIGN_TMP];
        hawk::hawk_sign_start(&sc);
        hawk::shake_inject(&sc, sm, mlen);
        const int ok = hawk::hawk_sign_finish(LOGN, hrng, &rc, sm + mlen, &sc, sk, tmp, sizeof tmp);
        if (!ok || rc.failed) {
            secure_zero(sm, mlen + SIG);
            return -1;
        }
        *smlen = mlen + SIG;
        return 0;
    }

    // Opens sm (smlen bytes: message || signature). 0 with the message moved
    // to m (m may equal sm) and *mlen written; -1 with m and *mlen untouched.
    [[nodiscard]] static int open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk) {
        if (smlen < SIG) return -1;
        const size_t L = smlen - SIG;
        keccak::Shake256 sc;
        alignas(kArenaAlign) uint8_t tmp[VERIFY_TMP];
        hawk::hawk_sign_start(&sc);
        hawk::shake_inject(&sc, sm, L);
        if (!hawk::hawk_verify_finish(LOGN, sm + L, SIG, &sc, pk, PK, tmp, sizeof tmp)) return -1;
        if (m != sm && L > 0) std::memmove(m, sm, L);
        *mlen = L;
        return 0;
    }
};

}  // namespace kv::hawk_api
