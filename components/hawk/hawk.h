// The HAWK signature scheme for HAWK-512 (logn = 9) and HAWK-1024 (logn = 10),
// following the HAWK document: key generation, streaming signing and
// verification over a SHAKE256 context, in the byte formats of the document.
// Everything works in caller-supplied memory; nothing is allocated.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/stack_arena.h"
#include "components/keccak/shake.h"
#include "components/ntru/ntru.h"

namespace kv::hawk {

// Random callback: fills dst[0..len) with random bytes. ctx is the caller's.
using RandomFn = void (*)(void *ctx, void *dst, size_t len);

// Scratch sizes (bytes, any alignment: the functions align the area
// themselves): the exact needs for logn, 0 for an unsupported logn.
size_t keygen_scratch_bytes(unsigned logn);
size_t sign_scratch_bytes(unsigned logn);
size_t verify_scratch_bytes(unsigned logn);

// The same as compile-time constants for callers' stack arrays (n = 2^logn;
// each equals the matching *_scratch_bytes, checked by static_asserts).
// Signing: three regions of 2n bytes (sign.cpp); verification: 2n bytes
// and two n-word buffers (verify.cpp). Key generation: 26 n + 7 bytes, for
// f, g, F, G (n bytes each) and an area shared by the NTRU solver's working
// memory (at least ntru::scratch_bytes(), 20 n + 256; it gets the whole rest)
// and the public quadratic form's buffers (16 n bytes).
inline constexpr size_t sign_scratch_for(size_t n) { return 6 * n + 7; }
inline constexpr size_t verify_scratch_for(size_t n) { return 10 * n + 7; }
inline constexpr size_t keygen_scratch_for(size_t n) { return 26 * n + 7; }

// Key generation. Writes the encoded secret key (sk_bytes) and public key
// (pk_bytes). Draws one key-generation seed per attempt through rng and
// repeats until a candidate passes every test of the document. Returns
// non-zero on success, zero for an unsupported logn or a scratch area smaller
// than keygen_scratch_bytes(logn) (nothing is drawn then). The scratch area is
// wiped before returning.
[[nodiscard]] int hawk_keygen(unsigned logn, void *priv, void *pub, RandomFn rng, void *rng_ctx, void *tmp, size_t tmp_len);

// Starts (or restarts) a SHAKE256 context for signing or verification (the
// message goes in with shake_inject). The context wipes itself when it goes
// out of scope.
void hawk_sign_start(keccak::Shake256 *sc);

// Absorbs len bytes into the context (len 0 does nothing).
void shake_inject(keccak::Shake256 *sc, const void *data, size_t len);

// Signing. sc holds the absorbed message; it is completed with the public-key
// digest of the secret key and consumed. Writes exactly sig_bytes to sig.
// Each attempt draws salt_bytes, then 40 bytes through rng. Returns non-zero
// on success, zero for an unsupported logn or a too small scratch area. The
// secret key is not validated. The scratch area is wiped before returning.
[[nodiscard]] int hawk_sign_finish(unsigned logn, RandomFn rng, void *rng_ctx, void *sig, keccak::Shake256 *sc, const void *priv,
                     void *tmp, size_t tmp_len);

// Verification. sc holds the absorbed message; it is completed with the
// digest of pub and consumed. Returns non-zero when sig (sig_len bytes) is a
// valid signature under pub (pub_len bytes), zero otherwise (wrong lengths,
// undecodable encodings, failed equation, unsupported logn, too small scratch).
[[nodiscard]] int hawk_verify_finish(unsigned logn, const void *sig, size_t sig_len, keccak::Shake256 *sc, const void *pub,
                       size_t pub_len, void *tmp, size_t tmp_len);

}  // namespace kv::hawk
