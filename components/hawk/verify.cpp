// HAWK verification (HAWK document, "Verification"): decode s1, hash the
// message with the public-key digest, rebuild w1 = h1 - 2 s1 with its
// symmetry-breaking test, decode q00 and q01, rebuild s0 in fixed point and
// test the Q-norm of (w0, w1) modulo p1 and p2; in a scratch area of 10n
// bytes (plus 7 for alignment). The three decoded polynomials (q00, q01 and
// w1, 6n bytes) are kept in this function's frame, inside the 16 KiB of
// frames the stack figures allow beside the scratch area: each of the norm
// tests takes them from there instead of decoding the key and the signature
// again.
#include <cstring>

#include "components/hawk/codec.h"
#include "components/hawk/fxfft.h"
#include "components/hawk/hawk.h"
#include "components/hawk/norm_check.h"
#include "components/hawk/rebuild_s0.h"
#include "components/hawk/widen.h"
#include "components/keccak/shake.h"
#include "common/stack_arena.h"

namespace kv::hawk {
namespace {

// The scratch area: s (2n bytes: the divisors of RebuildS0, then s0), and two
// buffers X, Y of n words (the fixed-point transforms, then the NTTs).
constexpr size_t verify_need(const Params &P) { return 7 + arena_round(2 * P.n) + 2 * arena_round(4 * P.n); }

static_assert(verify_need(HAWK512) == verify_scratch_for(512) && verify_need(HAWK1024) == verify_scratch_for(1024));

// The decoded polynomials the norm tests take, n int16 each.
struct Sources {
    size_t n;
    const int16_t *q00, *q01, *w1;
};

bool copy_out(const int16_t *from, size_t n, int16_t *out) {
    std::memcpy(out, from, n * sizeof(int16_t));
    return true;
}
bool src_q00(const void *ctx, int16_t *out) {
    const Sources &s = *static_cast<const Sources *>(ctx);
    return copy_out(s.q00, s.n, out);
}
bool src_q01(const void *ctx, int16_t *out) {
    const Sources &s = *static_cast<const Sources *>(ctx);
    return copy_out(s.q01, s.n, out);
}
bool src_w1(const void *ctx, int16_t *out) {
    const Sources &s = *static_cast<const Sources *>(ctx);
    return copy_out(s.w1, s.n, out);
}

// The largest degree params_for() serves.
constexpr size_t kMaxN = 1024;
static_assert(params_for(10) == &HAWK1024 && HAWK1024.n == kMaxN && params_for(11) == nullptr);

}  // namespace

size_t verify_scratch_bytes(unsigned logn) {
    const Params *P = params_for(logn);
    return P ? verify_need(*P) : 0;
}

int hawk_verify_finish(unsigned logn, const void *sig, size_t sig_len, keccak::Shake256 *sc, const void *pub,
                       size_t pub_len, void *tmp, size_t tmp_len) {
    const Params *PP = params_for(logn);
    if (PP == nullptr) return 0;
    const Params &P = *PP;
    if (tmp_len < verify_need(P) || sig_len != P.sig_bytes || pub_len != P.pk_bytes) return 0;
    const size_t n = P.n;
    StackArena ar(tmp, tmp_len);
    int16_t *s = ar.take<int16_t>(n);
    uint32_t *X = ar.take<uint32_t>(n);
    uint32_t *Y = ar.take<uint32_t>(n);
    if (!ar.ok()) return 0;  // not reached: the size was checked above
    int32_t *Xi = reinterpret_cast<int32_t *>(X), *Yi = reinterpret_cast<int32_t *>(Y);

    const uint8_t *sg = static_cast<const uint8_t *>(sig);
    const uint8_t *pk = static_cast<const uint8_t *>(pub);

    // M = SHAKE256(msg || hpub)[:64], h = SHAKE256(M || salt)[:n/4].
    uint8_t hpub[64], mh[MSG_HASH_BYTES], hbuf[256];
    keccak::shake256(hpub, P.hpub_bytes, pk, P.pk_bytes);
    sc->absorb(hpub, P.hpub_bytes).finalize().squeeze(mh, sizeof mh);
    keccak::Shake256 hc;
    hc.absorb(mh, sizeof mh).absorb(sg, P.salt_bytes).finalize().squeeze(hbuf, P.hash_bytes());
    const uint8_t *h0 = hbuf, *h1 = hbuf + P.bits_bytes();

    // The public key, decoded and checked whole, then the signature; w1's
    // first non-zero coefficient must be positive.
    int16_t q00[kMaxN], q01[kMaxN], w1[kMaxN];
    const size_t q01_at = decode_public_q00(P, pk, q00);
    if (q01_at == 0 || !decode_public_q01(P, pk, q01_at, q01)) return 0;
    if (q00[0] < 0) return 0;
    if (!decode_signature(P, sg, w1)) return 0;
    w_from_s(w1, h1, n);
    int first = 0;
    for (size_t i = 0; i < n && first == 0; i++) first = w1[i];
    if (first <= 0) return 0;
    // RebuildS0: the divisors from q00 (in s, through Y), FFT(q01) in Y, then
    // FFT(w1) in X.
    uint32_t *D = reinterpret_cast<uint32_t *>(s);
    if (!s0_divisors(P, q00, Yi, D)) return 0;
    std::memcpy(Y, q01, n * sizeof(int16_t));
    widen16_shift(Yi, n, P.sh_q01);
    fx_fft(Yi, logn);
    std::memcpy(X, w1, n * sizeof(int16_t));
    widen16_shift(Xi, n, P.sh_t1);
    fx_fft(Xi, logn);
    if (!rebuild_s0(P, D, Yi, Xi, h0, s)) return 0;

    // The Q-norm modulo p1 (keeping s0), then modulo p2 (spending it).
    const Sources src{n, q00, q01, w1};
    const NormInputs in{&src, src_q00, src_q01, src_w1};
    uint32_t t1 = 0, t2 = 0;
    if (!q_norm_keep_s0(P, MODP1, in, s, h0, X, Y, &t1)) return 0;
    if (!norm_accepts(P, t1, t1)) return 0;  // t2 cannot help a t1 that fails alone
    if (!q_norm_last(P, MODP2, in, s, h0, X, Y, &t2)) return 0;
    return norm_accepts(P, t1, t2) ? 1 : 0;
}

}  // namespace kv::hawk
