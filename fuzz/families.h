// The twelve families as the fuzz targets see them: sizes and the two
// operations under test, from the module's table of families.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/sign_api.h"

namespace kv::fuzz {

struct Family {
    const char *prefix;
    size_t pk_bytes, sk_bytes, sig_bytes;
    int (*sign)(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
    int (*verify)(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
};

#define KV_WITH_ED25519 1
#define KV_WITH_FALCON 1
#define KV_WITH_HAWK 1
#define KV_WITH_MLDSA 1
#define KV_WITH_RSA 1
#define KV_FAMILY(p, P, fn, dk, ds, dv)                                                                  \
    Family{#p, kv::P##_PUBLICKEYBYTES, kv::P##_SECRETKEYBYTES, kv::P##_BYTES, fn##crypto_sign_signature, \
           fn##crypto_sign_verify},
inline constexpr Family kFamilies[] = {
#include "module/families.def"
};
#undef KV_FAMILY

inline constexpr size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];
static_assert(kFamilyCount == 12);

}  // namespace kv::fuzz
