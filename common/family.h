// The families of the build as records (names, sizes, entry points,
// docstrings): one per row of common/families.def whose component is built
// (the target is compiled with KV_WITH_<COMPONENT>, see kv_use_families in
// CMakeLists.txt). The module, the fuzz targets, the benchmarks and the
// table-driven tests take their families from kFamilies.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/sign_api.h"
#include "common/stack_figures.h"

namespace kv {

using KeypairFn = int (*)(uint8_t *pk, uint8_t *sk);
using SignFn = int (*)(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
using VerifyFn = int (*)(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
using OpenFn = int (*)(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);
using SignCtxFn = int (*)(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx,
                          size_t ctxlen, const uint8_t *sk);
using VerifyCtxFn = int (*)(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx,
                            size_t ctxlen, const uint8_t *pk);
using OpenCtxFn = int (*)(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *ctx,
                          size_t ctxlen, const uint8_t *pk);

// Stack bytes each operation may use below its caller (STACK in the table;
// the allowances of common/stack_figures.h aside).
struct StackFigures {
    size_t keypair, sign, verify;
};

struct Family {
    const char *prefix;   // the Python functions <prefix>_keypair, _sign, _verify
    const char *cprefix;  // the constants <cprefix>_PUBLICKEYBYTES, _SECRETKEYBYTES, _BYTES
    const char *name;     // the family as people write it
    size_t pk_bytes, sk_bytes, sig_bytes;
    KeypairFn keypair;
    SignFn signature;  // detached
    VerifyFn verify;
    SignFn sign;  // attached forms: null where the family has none
    OpenFn open;
    SignCtxFn signature_ctx;  // forms with a context string: null where the family has none
    VerifyCtxFn verify_ctx;
    SignCtxFn sign_ctx;
    OpenCtxFn open_ctx;
    const char *doc_keypair, *doc_sign, *doc_verify;  // the Python functions' docstrings
    StackFigures stack;
};

// The entry points of each form after the three detached ones.
#define KV_FAMILY_FORMS_DETACHED(ep) nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
#define KV_FAMILY_FORMS_ATTACHED(ep) ep##crypto_sign, ep##crypto_sign_open, nullptr, nullptr, nullptr, nullptr
#define KV_FAMILY_FORMS_ATTACHED_CTX(ep)                                                                   \
    ep##crypto_sign, ep##crypto_sign_open, ep##crypto_sign_signature_ctx, ep##crypto_sign_verify_ctx, \
        ep##crypto_sign_ctx, ep##crypto_sign_open_ctx

// The record of one row of common/families.def.
#define KV_FAMILY_RECORD(p, P, ep, name, pk, sk, sig, forms, stack, dk, ds, dv)                                           \
    ::kv::Family {                                                                                                 \
        #p, #P, name, pk, sk, sig, ep##crypto_sign_keypair, ep##crypto_sign_signature, ep##crypto_sign_verify, \
            KV_FAMILY_FORMS_##forms(ep), dk, ds, dv, KV_FAMILY_##stack                                             \
    }
#define KV_FAMILY_STACK(kp, sg, vf) ::kv::StackFigures{(kp), (sg), (vf)}

inline constexpr Family kFamilies[] = {
#define KV_FAMILY(...) KV_FAMILY_RECORD(__VA_ARGS__),
#include "common/families.def"
#undef KV_FAMILY
};
inline constexpr size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

consteval bool stack_figures_within_bound() {
    for (const Family &f : kFamilies)
        if (f.stack.keypair > kStackAnyOperation || f.stack.sign > kStackAnyOperation ||
            f.stack.verify > kStackAnyOperation)
            return false;
    return true;
}
static_assert(stack_figures_within_bound(), "a stack figure above kStackAnyOperation");

}  // namespace kv
