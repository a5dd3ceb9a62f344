// The one way a family gets its entry points: the scheme writes a unit (its
// key pair, detached signing and verification over its own parameter set)
// and stamps it once per family with
//
//   KV_SIGN_ENTRY_POINTS(<entry-point prefix>, <forms>, <unit type>)
//
// at file scope, with the prefix and forms of the family's row of
// common/families.def (checked at compile time, with the unit's sizes). The
// layer here gives every family the same results and the same failure
// contract (common/sign_api.h): wiped outputs and zero lengths on failure,
// 0 / -1 results, and the attached forms built on the detached ones.
//
// It also wipes the stack after key generation and every signing form: the
// unit runs in a frame below the entry point's, and once it has returned the
// stack it may have used (its row's figure, STACK in common/families.def) is
// cleared from there down (common/scrub_stack.h). Whatever a compiler saved
// there of a secret (a register spilled around a call, a copy the units' own
// wipes never see) is gone before the caller gets control back, whatever the
// compiler and the processor. The units still wipe their own secrets.
//
// A unit U provides:
//   static constexpr size_t PK, SK, SIG;  its own sizes (checked against the row)
//   static int keypair(uint8_t *pk, uint8_t *sk);
//       0, or non-zero on failure (outputs in any state: the layer wipes them).
//   static int sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk);
//       or, for the forms with a context string,
//   static int sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *ctx,
//                   size_t ctxlen, const uint8_t *sk);
//       writes the signature to sig[0..SIG) (sig does not overlap m or sk);
//       0, or non-zero on failure (sig in any state).
//   static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
//                     const uint8_t *pk);  (with ctx, ctxlen before pk where sign has them)
//       0 when valid, -1 otherwise (passed on as it is: verification is a tail call).
//   static constexpr Attach ATTACH;  for the attached forms: where the signature stands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/config.h"
#include "common/scrub_stack.h"
#include "common/secure_zero.h"
#include "common/sign_api.h"
#include "common/stack_figures.h"

namespace kv {

// The entry points a family offers (the forms column of the table).
enum class Forms { Detached, Attached, AttachedCtx };

// The layout of a signed message: signature || message, or message || signature.
enum class Attach { SignatureFirst, MessageFirst };

// The table's rows as the stamping layer checks them (every row, whatever the
// build), with the stack figures of the two operations that handle secrets.
struct EntryRow {
    const char *entry_prefix;
    size_t pk_bytes, sk_bytes, sig_bytes;
    Forms forms;
    size_t keypair_stack, sign_stack;
};

#define KV_FORMS_DETACHED ::kv::Forms::Detached
#define KV_FORMS_ATTACHED ::kv::Forms::Attached
#define KV_FORMS_ATTACHED_CTX ::kv::Forms::AttachedCtx

#define KV_FAMILY_EVERY_ROW 1
inline constexpr EntryRow kEntryRows[] = {
#define KV_ENTRY_STACK(kp, sg, vf) (kp), (sg)
#define KV_FAMILY(p, P, ep, name, pk, sk, sig, forms, stack, dk, ds, dv) \
    {#ep, pk, sk, sig, KV_FORMS_##forms, KV_ENTRY_##stack},
#include "common/families.def"
#undef KV_FAMILY
#undef KV_ENTRY_STACK
};
#undef KV_FAMILY_EVERY_ROW

// The index of the row whose entry-point prefix is ep, or the row count.
consteval size_t entry_row_index(const char *ep) {
    size_t i = 0;
    for (; i < sizeof kEntryRows / sizeof kEntryRows[0]; i++) {
        const char *a = kEntryRows[i].entry_prefix, *b = ep;
        while (*a != 0 && *a == *b) a++, b++;
        if (*a == *b) break;
    }
    return i;
}

template <class U, size_t Row>
class SignEntry {
    static_assert(Row < sizeof kEntryRows / sizeof kEntryRows[0], "no row of common/families.def has this prefix");
    static constexpr EntryRow R = kEntryRows[Row];
    static_assert(U::PK == R.pk_bytes && U::SK == R.sk_bytes && U::SIG == R.sig_bytes,
                  "the unit's sizes differ from its row of common/families.def");

public:
    static constexpr size_t PK = R.pk_bytes, SK = R.sk_bytes, SIG = R.sig_bytes;
    static constexpr Forms FORMS = R.forms;

    [[nodiscard]] static int keypair(uint8_t *pk, uint8_t *sk) {
        const int rc = unit_keypair(pk, sk);
        wipe_stack_used<R.keypair_stack>();
        if (rc == 0) return 0;
        secure_zero(pk, PK);
        secure_zero(sk, SK);
        return -1;
    }

    [[nodiscard]] static int signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen,
                                       const uint8_t *ctx, size_t ctxlen, const uint8_t *sk) {
        if (detached(sig, m, mlen, ctx, ctxlen, sk) == 0) {
            *siglen = SIG;
            return 0;
        }
        secure_zero(sig, SIG);
        *siglen = 0;
        return -1;
    }

    [[nodiscard]] static int verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,
                                    const uint8_t *ctx, size_t ctxlen, const uint8_t *pk) {
        return check(sig, siglen, m, mlen, ctx, ctxlen, pk);
    }

    // The message is moved to its place in sm first (m may overlap sm), then
    // signed there.
    [[nodiscard]] static int sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *ctx,
                                  size_t ctxlen, const uint8_t *sk) {
        uint8_t *const msg = U::ATTACH == Attach::SignatureFirst ? sm + SIG : sm;
        uint8_t *const sig = U::ATTACH == Attach::SignatureFirst ? sm : sm + mlen;
        if (mlen != 0) std::memmove(msg, m, mlen);  // m may be null when empty
        if (detached(sig, msg, mlen, ctx, ctxlen, sk) == 0) {
            *smlen = mlen + SIG;
            return 0;
        }
        secure_zero(sm, mlen + SIG);
        *smlen = 0;
        return -1;
    }

    // Verifies in place in sm, then moves the message to m.
    [[nodiscard]] static int open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *ctx,
                                  size_t ctxlen, const uint8_t *pk) {
        if (smlen >= SIG) {
            const size_t len = smlen - SIG;
            const uint8_t *const msg = U::ATTACH == Attach::SignatureFirst ? sm + SIG : sm;
            const uint8_t *const sig = U::ATTACH == Attach::SignatureFirst ? sm : sm + len;
            if (check(sig, SIG, msg, len, ctx, ctxlen, pk) == 0) {
                if (len != 0) std::memmove(m, msg, len);
                *mlen = len;
                return 0;
            }
        }
        if (smlen != 0) std::memset(m, 0, smlen);
        *mlen = 0;
        return -1;
    }

private:
    // Clears Figure bytes (and what the ABI may add to them) below this frame,
    // where the unit's frames lay: the operation used no more (test_stack),
    // so the area is in bounds and already committed (on Windows, where the
    // compiler probes a large frame page by page, the probes meet no guard
    // page). The unit runs in a frame of its own (unit_keypair, unit_sign,
    // never inlined here), so its frames all lie below this one.
    template <size_t Figure>
    static void wipe_stack_used() {
        constexpr size_t depth = Figure + kStackAbiAllowance;
        scrub_stack<depth < kStackAnyOperation ? depth : kStackAnyOperation>();
    }

    [[nodiscard]] KV_NOINLINE static int unit_keypair(uint8_t *pk, uint8_t *sk) { return U::keypair(pk, sk); }

    [[nodiscard]] static int detached(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen,
                        const uint8_t *sk) {
        const int rc = unit_sign(sig, m, mlen, ctx, ctxlen, sk);
        wipe_stack_used<R.sign_stack>();
        return rc;
    }

    [[nodiscard]] KV_NOINLINE static int unit_sign(uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *ctx,
                                                   size_t ctxlen, const uint8_t *sk) {
        if constexpr (R.forms == Forms::AttachedCtx)
            return U::sign(sig, m, mlen, ctx, ctxlen, sk);
        else
            return U::sign(sig, m, mlen, sk);
    }

    [[nodiscard]] static int check(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx,
                     size_t ctxlen, const uint8_t *pk) {
        if constexpr (R.forms == Forms::AttachedCtx)
            return U::verify(sig, siglen, m, mlen, ctx, ctxlen, pk);
        else
            return U::verify(sig, siglen, m, mlen, pk);
    }
};

}  // namespace kv

// The extern "C" functions of each form; E is the family's SignEntry.
#define KV_STAMP_DETACHED(ep, E)                                                                                \
    extern "C" int ep##crypto_sign_keypair(uint8_t *pk, uint8_t *sk) { return E::keypair(pk, sk); }             \
    extern "C" int ep##crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen,       \
                                             const uint8_t *sk) {                                               \
        return E::signature(sig, siglen, m, mlen, nullptr, 0, sk);                                              \
    }                                                                                                           \
    extern "C" int ep##crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen,     \
                                          const uint8_t *pk) {                                                  \
        return E::verify(sig, siglen, m, mlen, nullptr, 0, pk);                                                 \
    }
#define KV_STAMP_ATTACHED(ep, E)                                                                                \
    KV_STAMP_DETACHED(ep, E)                                                                                    \
    extern "C" int ep##crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk) { \
        return E::sign(sm, smlen, m, mlen, nullptr, 0, sk);                                                     \
    }                                                                                                           \
    extern "C" int ep##crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen,              \
                                        const uint8_t *pk) {                                                    \
        return E::open(m, mlen, sm, smlen, nullptr, 0, pk);                                                     \
    }
#define KV_STAMP_ATTACHED_CTX(ep, E)                                                                            \
    KV_STAMP_ATTACHED(ep, E)                                                                                    \
    extern "C" int ep##crypto_sign_signature_ctx(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen,   \
                                                 const uint8_t *ctx, size_t ctxlen, const uint8_t *sk) {        \
        return E::signature(sig, siglen, m, mlen, ctx, ctxlen, sk);                                             \
    }                                                                                                           \
    extern "C" int ep##crypto_sign_verify_ctx(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, \
                                              const uint8_t *ctx, size_t ctxlen, const uint8_t *pk) {           \
        return E::verify(sig, siglen, m, mlen, ctx, ctxlen, pk);                                                \
    }                                                                                                           \
    extern "C" int ep##crypto_sign_ctx(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen,               \
                                       const uint8_t *ctx, size_t ctxlen, const uint8_t *sk) {                  \
        return E::sign(sm, smlen, m, mlen, ctx, ctxlen, sk);                                                    \
    }                                                                                                           \
    extern "C" int ep##crypto_sign_open_ctx(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen,          \
                                            const uint8_t *ctx, size_t ctxlen, const uint8_t *pk) {             \
        return E::open(m, mlen, sm, smlen, ctx, ctxlen, pk);                                                    \
    }

// Stamps the entry points <ep>crypto_sign_... of one family over the unit
// given as the last argument (a type; it may contain commas).
#define KV_SIGN_ENTRY_POINTS(ep, forms, ...)                                                          \
    using kv_sign_entry_##ep = ::kv::SignEntry<__VA_ARGS__, ::kv::entry_row_index(#ep)>;              \
    static_assert(kv_sign_entry_##ep::FORMS == KV_FORMS_##forms,                                      \
                  "the forms stamped differ from the row of common/families.def");                    \
    KV_STAMP_##forms(ep, kv_sign_entry_##ep)
