// Encoding and decoding of HAWK public keys, secret keys and signatures
// (HAWK document, key and signature encodings).
#include "components/hawk/codec.h"

#include <cstring>

#include "components/hawk/golomb_rice.h"

namespace kv::hawk {
namespace {

// True when bytes [from, len) are all zero.
[[nodiscard]] bool zero_tail(const uint8_t *b, size_t from, size_t len) {
    uint8_t acc = 0;
    // An empty range, from equal to len, skips the loop and counts as zero.
    for (size_t i = from; i < len; i++) acc |= b[i];
    return acc == 0;
}

}  // namespace

// Only the first half of q00 is written, since decode_public_q00 rebuilds the rest by symmetry.
// Returns false when the codes do not fit in pk_bytes; pk has been overwritten by then.
bool encode_public(const Params &P, const int16_t *q00, const int16_t *q01, uint8_t *pk) {
    const size_t half = P.n / 2;
    const unsigned eb = P.eb();
    int16_t head[512];
    // The constant coefficient is split: its high part is Golomb-Rice coded, its low eb bits
    // follow raw after the block. With eb = 2, -5 gives -2 and raw bits 3, and the decoder gets
    // back -2 * 4 + 3 = -5.
    head[0] = static_cast<int16_t>(q00[0] >> eb);
    for (size_t i = 1; i < half; i++) head[i] = q00[i];
    // Bytes after the last code must be zero, or decode_public_q01 refuses the key.
    std::memset(pk, 0, P.pk_bytes);
    BitWriter w(pk, P.pk_bytes);
    gr_encode(w, head, half, P.low00);
    w.put_bits(static_cast<uint32_t>(q00[0]) & ((1u << eb) - 1u), eb);
    w.pad_to_byte();
    gr_encode(w, q01, P.n, P.low01);
    w.flush();
    return !w.overflow();
}

// Returns the bit position where q01 starts, to be passed to decode_public_q01, or 0 on failure.
size_t decode_public_q00(const Params &P, const uint8_t *pk, int16_t *q00) {
    const size_t n = P.n, half = n / 2;
    const unsigned eb = P.eb();
    BitReader r(pk, P.pk_bytes);
    if (!gr_decode(r, q00, half, P.low00, P.high00)) return 0;
    if (r.remaining() < eb) return 0;
    const uint32_t e = r.get_bits(eb);
    if (!r.skip_zero_pad()) return 0;
    // The constant coefficient is kept on 16 bits, as the format defines.
    const uint32_t c0 = (static_cast<uint32_t>(static_cast<int32_t>(q00[0])) << eb) | e;
    q00[0] = static_cast<int16_t>(static_cast<uint16_t>(c0));
    // Coefficient n - i is the negative of coefficient i, so the middle one equals its own
    // negative and must be 0.
    q00[half] = 0;
    for (size_t i = 1; i < half; i++) q00[n - i] = static_cast<int16_t>(-q00[i]);
    return r.bit_pos();
}

bool decode_public_q01(const Params &P, const uint8_t *pk, size_t q01_at, int16_t *q01) {
    BitReader r(pk, P.pk_bytes);
    r.advance(q01_at);
    if (!gr_decode(r, q01, P.n, P.low01, P.high01)) return false;
    if (!r.skip_zero_pad()) return false;
    return zero_tail(pk, r.bit_pos() / 8, P.pk_bytes);
}

bool decode_public(const Params &P, const uint8_t *pk, int16_t *q00, int16_t *q01) {
    const size_t at = decode_public_q00(P, pk, q00);
    return at != 0 && decode_public_q01(P, pk, at, q01);
}

// Layout: kgseed, F mod 2, G mod 2, hpub.
void encode_secret(const Params &P, const uint8_t *kgseed, const int8_t *F, const int8_t *G, const uint8_t *hpub,
                   uint8_t *sk) {
    const size_t nb = P.bits_bytes();
    std::memcpy(sk, kgseed, P.kgseed_bytes);
    uint8_t *fb = sk + P.kgseed_bytes;
    uint8_t *gb = fb + nb;
    for (size_t i = 0; i < nb; i++) {
        unsigned x = 0, y = 0;
        for (unsigned j = 0; j < 8; j++) {
            // The low bit in two's complement is the parity for negative values too: -3 gives 1.
            // Coefficient 10 lands in byte 1, bit 2.
            x |= (static_cast<unsigned>(F[8 * i + j]) & 1u) << j;
            y |= (static_cast<unsigned>(G[8 * i + j]) & 1u) << j;
        }
        fb[i] = static_cast<uint8_t>(x);
        gb[i] = static_cast<uint8_t>(y);
    }
    std::memcpy(gb + nb, hpub, P.hpub_bytes);
}

bool encode_signature(const Params &P, const uint8_t *salt, const int16_t *s1, uint8_t *sig) {
    std::memcpy(sig, salt, P.salt_bytes);
    uint8_t *enc = sig + P.salt_bytes;
    std::memset(enc, 0, P.sig_enc_bytes());
    BitWriter w(enc, P.sig_enc_bytes());
    gr_encode(w, s1, P.n, P.low_s1);
    w.flush();
    // False means the code outgrew its fixed field; sig already holds the salt, so the caller must
    // not use it.
    return !w.overflow();
}

bool decode_signature(const Params &P, const uint8_t *sig, int16_t *s1) {
    const uint8_t *enc = sig + P.salt_bytes;
    const size_t len = P.sig_enc_bytes();
    BitReader r(enc, len);
    if (!gr_decode(r, s1, P.n, P.low_s1, P.high_s1)) return false;
    if (!r.skip_zero_pad()) return false;
    // Nonzero bytes after the code are refused, so the padding cannot be altered unnoticed.
    return zero_tail(enc, r.bit_pos() / 8, len);
}

}  // namespace kv::hawk
