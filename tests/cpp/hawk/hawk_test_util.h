// Shared helpers of the HAWK tests: parameter lookup by family, a scripted
// random callback for the component, and file loading (with the JSON reader
// and hex helpers of tests/cpp/common).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/hawk_unit.h"
#include "components/hawk/hawk.h"
#include "components/hawk/params.h"
#include "tests/cpp/common/hex.h"
#include "tests/cpp/common/json.h"

namespace kvtest {

using kv::test::hex;
using kv::test::Json;
using kv::test::unhex;

// Serves the given draws in order; records each request size. Running past
// the script is an error (flagged, zero bytes served).
struct ScriptedRng {
    std::vector<std::vector<uint8_t>> draws;
    size_t next = 0;
    std::vector<size_t> sizes;
    bool overrun = false;
    bool size_mismatch = false;

    static void cb(void *ctx, void *dst, size_t len) {
        auto *s = static_cast<ScriptedRng *>(ctx);
        s->sizes.push_back(len);
        if (s->next >= s->draws.size()) {
            s->overrun = true;
            std::memset(dst, 0, len);
            return;
        }
        const auto &d = s->draws[s->next++];
        if (d.size() != len) s->size_mismatch = true;
        std::memset(dst, 0, len);
        std::memcpy(dst, d.data(), d.size() < len ? d.size() : len);
    }
};

// A SHAKE256(label) output stream served in pieces of the requested size.
struct StreamRng {
    kv::keccak::Ctx ctx;
    size_t calls = 0;
    explicit StreamRng(const std::string &label) {
        kv::keccak::init(ctx, kv::keccak::SHAKE256_RATE);
        kv::keccak::absorb(ctx, reinterpret_cast<const uint8_t *>(label.data()), label.size());
        kv::keccak::finalize(ctx, 0x1F);
    }
    static void cb(void *c, void *dst, size_t len) {
        auto *s = static_cast<StreamRng *>(c);
        s->calls++;
        kv::keccak::squeeze(s->ctx, static_cast<uint8_t *>(dst), len);
    }
};

// The nine functions of one HAWK unit.
struct Api {
    int (*keypair)(uint8_t *, uint8_t *);
    int (*signature)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    int (*verify)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
    int (*sign)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    int (*open)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    size_t (*publickeybytes)();
    size_t (*secretkeybytes)();
    size_t (*bytes)();
    const char *(*algname)();
};

inline Api api_for(unsigned logn) {
    if (logn == 9)
        return {hawk512_crypto_sign_keypair, hawk512_crypto_sign_signature, hawk512_crypto_sign_verify,
                hawk512_crypto_sign,         hawk512_crypto_sign_open,      hawk512_crypto_publickeybytes,
                hawk512_crypto_secretkeybytes, hawk512_crypto_bytes,        hawk512_crypto_algname};
    return {hawk1024_crypto_sign_keypair, hawk1024_crypto_sign_signature, hawk1024_crypto_sign_verify,
            hawk1024_crypto_sign,         hawk1024_crypto_sign_open,      hawk1024_crypto_publickeybytes,
            hawk1024_crypto_secretkeybytes, hawk1024_crypto_bytes,        hawk1024_crypto_algname};
}

// True in the sanitizer run (heavy loops are subsampled there).
inline bool sanitized() {
    const char *v = std::getenv("KV_SANITIZED");
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

inline const kv::hawk::Params &params_of(unsigned logn) { return *kv::hawk::params_for(logn); }

inline std::string vec_path(const std::string &name) { return "tests/vectors/hawk/" + name; }

// Verify through the component with the message absorbed in one piece.
inline bool comp_verify(unsigned logn, const std::vector<uint8_t> &sig, const std::vector<uint8_t> &msg,
                        const std::vector<uint8_t> &pk) {
    std::vector<uint8_t> tmp(kv::hawk::verify_scratch_bytes(logn));
    kv::keccak::Shake256 sc;
    kv::hawk::hawk_sign_start(&sc);
    kv::hawk::shake_inject(&sc, msg.data(), msg.size());
    return kv::hawk::hawk_verify_finish(logn, sig.data(), sig.size(), &sc, pk.data(), pk.size(), tmp.data(),
                                        tmp.size()) != 0;
}

// Sign through the component with the given random callback.
inline std::vector<uint8_t> comp_sign(unsigned logn, kv::hawk::RandomFn rng, void *ctx,
                                      const std::vector<uint8_t> &msg, const std::vector<uint8_t> &sk) {
    std::vector<uint8_t> tmp(kv::hawk::sign_scratch_bytes(logn));
    std::vector<uint8_t> sig(params_of(logn).sig_bytes);
    kv::keccak::Shake256 sc;
    kv::hawk::hawk_sign_start(&sc);
    kv::hawk::shake_inject(&sc, msg.data(), msg.size());
    if (!kv::hawk::hawk_sign_finish(logn, rng, ctx, sig.data(), &sc, sk.data(), tmp.data(), tmp.size()))
        throw std::runtime_error("hawk_sign_finish failed");
    return sig;
}

}  // namespace kvtest
