// The C signing interface of the three ML-DSA sets behind one runtime table.
#pragma once
#include <string>

#include "common/sign_api.h"

namespace kv::test {

struct MldsaApi {
    const char *name;
    size_t pk_bytes, sk_bytes, sig_bytes;
    int (*keypair)(uint8_t *, uint8_t *);
    int (*signature)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    int (*verify)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
    int (*sign)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    int (*open)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
    int (*signature_ctx)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
    int (*verify_ctx)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
    int (*sign_ctx)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
    int (*open_ctx)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
};

#define KV_MLDSA_API_ROW(NAME, SET)                                                                              \
    MldsaApi {                                                                                                   \
        SET, kv::NAME##_PUBLICKEYBYTES, kv::NAME##_SECRETKEYBYTES, kv::NAME##_BYTES,                             \
            PQCLEAN_##NAME##_CLEAN_crypto_sign_keypair, PQCLEAN_##NAME##_CLEAN_crypto_sign_signature,            \
            PQCLEAN_##NAME##_CLEAN_crypto_sign_verify, PQCLEAN_##NAME##_CLEAN_crypto_sign,                       \
            PQCLEAN_##NAME##_CLEAN_crypto_sign_open, PQCLEAN_##NAME##_CLEAN_crypto_sign_signature_ctx,           \
            PQCLEAN_##NAME##_CLEAN_crypto_sign_verify_ctx, PQCLEAN_##NAME##_CLEAN_crypto_sign_ctx,               \
            PQCLEAN_##NAME##_CLEAN_crypto_sign_open_ctx                                                          \
    }

inline const MldsaApi kApis[3] = {KV_MLDSA_API_ROW(MLDSA44, "ML-DSA-44"), KV_MLDSA_API_ROW(MLDSA65, "ML-DSA-65"),
                                  KV_MLDSA_API_ROW(MLDSA87, "ML-DSA-87")};
#undef KV_MLDSA_API_ROW

inline const MldsaApi &api_named(const std::string &name) {
    for (const auto &a : kApis)
        if (name == a.name) return a;
    throw std::runtime_error("unknown parameter set " + name);
}

}  // namespace kv::test
