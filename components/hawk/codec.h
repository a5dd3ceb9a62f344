// HAWK byte formats (HAWK document, "EncodePublic", secret key and signature
// encodings): public key = GR(q00 first half) || low bits of q00[0] || GR(q01)
// padded with zeros; secret key = kgseed || F mod 2 || G mod 2 || hpub;
// signature = salt || GR(s1) padded with zeros.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/params.h"

namespace kv::hawk {

// Encodes the public key from q00 (entries 0..n/2-1 used; q00[0] in
// [0, 32767]) and q01 (n entries, within the Golomb-Rice limits). Writes
// P.pk_bytes to pk. Returns false when the encoding does not fit.
[[nodiscard]] bool encode_public(const Params &P, const int16_t *q00, const int16_t *q01, uint8_t *pk);

// Decodes a public key of P.pk_bytes bytes: q00 completed as auto-adjoint
// (n entries; q00[0] wrapped to 16 bits as the format defines), q01 (n
// entries). Returns false on any decoding failure (including non-zero
// unused bits and padding).
[[nodiscard]] bool decode_public(const Params &P, const uint8_t *pk, int16_t *q00, int16_t *q01);
// Its two parts, for callers that need one polynomial at a time: q00 (as
// above), returning the bit position where q01's encoding starts (0 on
// failure); then q01 from that position, with the checks of the padding.
// decode_public succeeds exactly when both parts do.
[[nodiscard]] size_t decode_public_q00(const Params &P, const uint8_t *pk, int16_t *q00);
[[nodiscard]] bool decode_public_q01(const Params &P, const uint8_t *pk, size_t q01_at, int16_t *q01);

// Secret key: kgseed || bits(F mod 2) || bits(G mod 2) || hpub (P.sk_bytes).
// F, G: n coefficients each (secret; packed in constant time).
void encode_secret(const Params &P, const uint8_t *kgseed, const int8_t *F, const int8_t *G, const uint8_t *hpub,
                   uint8_t *sk);

// Signature: salt || GR(s1) || zero padding (P.sig_bytes). Returns false when
// the encoding of s1 does not fit.
[[nodiscard]] bool encode_signature(const Params &P, const uint8_t *salt, const int16_t *s1, uint8_t *sig);

// Decodes s1 (n entries) from a signature of exactly P.sig_bytes bytes (the
// salt is its first P.salt_bytes bytes). Returns false on any failure,
// including non-zero unused bits or padding.
[[nodiscard]] bool decode_signature(const Params &P, const uint8_t *sig, int16_t *s1);

}  // namespace kv::hawk
