// HAWK verification (HAWK document, "Verification"): decode s1, hash the
// message with the public-key digest, rebuild w1 = h1 - 2 s1 with its
// symmetry-breaking test, decode q00 and q01, rebuild s0 in fixed point and
// test the Q-norm of (w0, w1) modulo p1 and p2.
#include "common/stack_arena.h"
#include "components/hawk/codec.h"
#include "components/hawk/hawk.h"
#include "components/hawk/norm_check.h"
#include "components/hawk/poly2.h"
#include "components/hawk/rebuild_s0.h"
#include "components/keccak/shake.h"

namespace kv::hawk {
namespace {

constexpr size_t verify_need(const Params &P) {
    const size_t n = P.n;
    return 7 + 4 * arena_round(2 * n)  // s1, w1, q00, q01 (int16)
           + 4 * n                // w0 (int32)
           + 2 * (n / 8)          // h0, h1
           + 5 * 4 * n;           // fixed-point FFT (3n) / norm test (5n) buffers
}

static_assert(verify_need(HAWK512) == verify_scratch_for(512) && verify_need(HAWK1024) == verify_scratch_for(1024));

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
    const size_t n = P.n, nw = n / 64;
    StackArena ar(tmp, tmp_len);
    int16_t *s1 = ar.take<int16_t>(n);
    int16_t *w1 = ar.take<int16_t>(n);
    int16_t *q00 = ar.take<int16_t>(n);
    int16_t *q01 = ar.take<int16_t>(n);
    int32_t *w0 = ar.take<int32_t>(n);
    uint64_t *h0 = ar.take<uint64_t>(nw), *h1 = ar.take<uint64_t>(nw);
    uint32_t *work = ar.take<uint32_t>(5 * n);
    if (!ar.ok()) return 0;  // not reached: the size was checked above

    const uint8_t *sg = static_cast<const uint8_t *>(sig);
    const uint8_t *pk = static_cast<const uint8_t *>(pub);
    if (!decode_signature(P, sg, s1)) return 0;

    // M = SHAKE256(msg || hpub)[:64], h = SHAKE256(M || salt)[:n/4].
    uint8_t hpub[64], mh[MSG_HASH_BYTES], hbuf[256];
    keccak::shake256(hpub, P.hpub_bytes, pk, P.pk_bytes);
    sc->absorb(hpub, P.hpub_bytes).finalize().squeeze(mh, sizeof mh);
    keccak::Shake256 hc;
    hc.absorb(mh, sizeof mh).absorb(sg, P.salt_bytes).finalize().squeeze(hbuf, P.hash_bytes());
    gf2_load(h0, hbuf, n);
    gf2_load(h1, hbuf + P.bits_bytes(), n);

    // w1 = h1 - 2 s1; its first non-zero coefficient must be positive.
    int first = 0;
    for (size_t i = 0; i < n; i++) {
        const int32_t hb = static_cast<int32_t>((h1[i >> 6] >> (i & 63)) & 1u);
        const int32_t w = hb - 2 * static_cast<int32_t>(s1[i]);
        w1[i] = static_cast<int16_t>(w);
        if (first == 0) first = w;
    }
    if (first <= 0) return 0;

    if (!decode_public(P, pk, q00, q01)) return 0;
    if (q00[0] < 0) return 0;
    if (!rebuild_s0(P, q00, q01, w1, h0, w0, reinterpret_cast<int32_t *>(work))) return 0;
    return norm_check(P, q00, q01, w0, w1, work) ? 1 : 0;
}

}  // namespace kv::hawk
