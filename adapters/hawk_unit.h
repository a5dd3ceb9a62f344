// The HAWK-512 / HAWK-1024 signing units over the HAWK component (HAWK
// document; NIST signature API shapes): key pair, detached signature and
// verification for the stamping layer (common/sign_entry.h), which adds the
// attached forms (message || signature). One template over the parameter set,
// stamped with the size and name getters declared below by KV_HAWK_UNIT in
// hawk512_api.cpp and hawk1024_api.cpp. The component reports success as non-zero;
// the unit maps its results to 0 / -1.
//
// Randomness: the component's callback has no result, so each call hands
// hrng a context on its stack that records a failure of randombytes; the
// operation then returns -1 (the layer wipes its outputs). After a failure
// hrng serves distinct filler bytes per draw without calling randombytes
// again (never used: the outputs are wiped), so the component's internal
// retry loops still come to an end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/randombytes.h"
#include "common/sign_entry.h"
#include "common/stack_arena.h"
#include "components/hawk/hawk.h"
#include "components/hawk/params.h"
#include "components/keccak/shake.h"

extern "C" {
size_t hawk512_crypto_publickeybytes(void);
size_t hawk512_crypto_secretkeybytes(void);
size_t hawk512_crypto_bytes(void);
const char *hawk512_crypto_algname(void);
size_t hawk1024_crypto_publickeybytes(void);
size_t hawk1024_crypto_secretkeybytes(void);
size_t hawk1024_crypto_bytes(void);
const char *hawk1024_crypto_algname(void);
}

namespace kv::hawk_api {

struct RngCall {
    int failed;
    uint32_t filler_draws;
};

template <const hawk::Params &P>
struct Unit {
    static constexpr unsigned LOGN = P.logn;
    static constexpr size_t N = size_t{1} << LOGN;
    static constexpr size_t PK = P.pk_bytes, SK = P.sk_bytes, SIG = P.sig_bytes;
    static constexpr Attach ATTACH = Attach::MessageFirst;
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

    // pk: PK bytes, sk: SK bytes. 0, or -1.
    [[nodiscard]] static int keypair(uint8_t *pk, uint8_t *sk) {
        RngCall rc{0, 0};
        alignas(kArenaAlign) uint8_t tmp[KEYGEN_TMP];
        const int ok = hawk::hawk_keygen(LOGN, sk, pk, hrng, &rc, tmp, sizeof tmp);
        return ok && !rc.failed ? 0 : -1;
    }

    // Signs m[0..mlen) into sig (SIG bytes) with sk (SK bytes). 0, or -1.
    [[nodiscard]] static int sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk) {
        RngCall rc{0, 0};
        keccak::Shake256 sc;
        alignas(kArenaAlign) uint8_t tmp[SIGN_TMP];
        hawk::hawk_sign_start(&sc);
        hawk::shake_inject(&sc, m, mlen);
        const int ok = hawk::hawk_sign_finish(LOGN, hrng, &rc, sig, &sc, sk, tmp, sizeof tmp);
        return ok && !rc.failed ? 0 : -1;
    }

    // Verifies the first SIG bytes of sig (siglen >= SIG) over m with pk (PK
    // bytes); bytes after them are not read. 0 when valid, -1 otherwise.
    [[nodiscard]] static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                    const uint8_t *pk) {
        if (siglen < SIG) return -1;
        keccak::Shake256 sc;
        alignas(kArenaAlign) uint8_t tmp[VERIFY_TMP];
        hawk::hawk_sign_start(&sc);
        hawk::shake_inject(&sc, m, mlen);
        return hawk::hawk_verify_finish(LOGN, sig, SIG, &sc, pk, PK, tmp, sizeof tmp) ? 0 : -1;
    }
};

}  // namespace kv::hawk_api

// The entry points and getters of one HAWK family: its entry-point prefix,
// parameter set and name.
#define KV_HAWK_UNIT(ep, params, algname)                                                  \
    KV_SIGN_ENTRY_POINTS(ep, ATTACHED, ::kv::hawk_api::Unit<params>)                       \
    extern "C" size_t ep##crypto_publickeybytes(void) { return params.pk_bytes; }          \
    extern "C" size_t ep##crypto_secretkeybytes(void) { return params.sk_bytes; }          \
    extern "C" size_t ep##crypto_bytes(void) { return params.sig_bytes; }                  \
    extern "C" const char *ep##crypto_algname(void) { return algname; }
