// HAWK signing (HAWK document, "Signing"): M = SHAKE256(msg || hpub), then
// attempts of salt derivation, target t = B h mod 2, Gaussian sampling of
// d = 2x, norm test, w1 = f d1 - g d0 with the symmetry-breaking sign,
// s1 = (h1 - w1) / 2, range test and encoding.
#include <cstring>

#include "common/ct.h"
#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "common/stack_arena.h"
#include "components/hawk/codec.h"
#include "components/hawk/hawk.h"
#include "components/hawk/modp.h"
#include "components/hawk/poly2.h"
#include "components/hawk/regen_fg.h"
#include "components/hawk/s1_kernel.h"
#include "components/hawk/sampler.h"
#include "components/keccak/shake.h"

namespace kv::hawk {
namespace {

constexpr size_t sign_need(const Params &P) {
    const size_t n = P.n;
    return 7 + 2 * arena_round(n)        // f, g
           + arena_round(2 * n)          // d = d0 || d1
           + arena_round(2 * n)          // s1 (int16)
           + 8 * (n / 8)            // f2, g2, F2, G2, h0, h1, t0, t1 (bit vectors)
           + 3 * 4 * n;             // NTT buffers
}

// w1 = f d1 - g d0 exactly (coefficients far below p1 / 2), via the NTT
// modulo p1. a, b, c: n-word buffers. Constant time.
void compute_w1(unsigned logn, const int8_t *f, const int8_t *g, const int8_t *d0, const int8_t *d1, uint32_t *a,
                uint32_t *b, uint32_t *c, int32_t *w1) {
    const ModP &m = MODP1;
    const size_t n = size_t{1} << logn;
    mp_load8(a, f, logn, m.p);
    mp_ntt(a, logn, m);
    mp_load8(b, d1, logn, m.p);
    mp_ntt(b, logn, m);
    mod31::mul_pointwise(a, b, n, m);
    mp_load8(b, g, logn, m.p);
    mp_ntt(b, logn, m);
    mp_load8(c, d0, logn, m.p);
    mp_ntt(c, logn, m);
    mod31::mul_pointwise(b, c, n, m);
    for (size_t i = 0; i < n; i++) a[i] = mod31::sub(a[i], b[i], m.p);
    mp_intt(a, logn, m);
    // The products carry a factor 1/R; multiplying by R^2 in Montgomery form restores them.
    mod31::mul_scalar(a, m.r2, n, m);
    for (size_t i = 0; i < n; i++) w1[i] = mod31::to_signed(a[i], m.p);
}

static_assert(sign_need(HAWK512) == sign_scratch_for(512) && sign_need(HAWK1024) == sign_scratch_for(1024));

}  // namespace

size_t sign_scratch_bytes(unsigned logn) {
    const Params *P = params_for(logn);
    return P ? sign_need(*P) : 0;
}

void hawk_sign_start(keccak::Shake256 *sc) { sc->reset(); }

void shake_inject(keccak::Shake256 *sc, const void *data, size_t len) {
    sc->absorb(static_cast<const uint8_t *>(data), len);
}

int hawk_sign_finish(unsigned logn, RandomFn rng, void *rng_ctx, void *sig, keccak::Shake256 *sc, const void *priv,
                     void *tmp, size_t tmp_len) {
    const Params *PP = params_for(logn);
    if (PP == nullptr) return 0;
    const Params &P = *PP;
    if (tmp_len < sign_need(P)) return 0;
    const size_t n = P.n, nw = n / 64, nb = P.bits_bytes();
    StackArena ar(tmp, tmp_len);
    WipeOnExit wipe_tmp(ar.base(), ar.size());
    int8_t *f = ar.take<int8_t>(n);
    int8_t *g = ar.take<int8_t>(n);
    int8_t *d = ar.take<int8_t>(2 * n);
    int16_t *s1 = ar.take<int16_t>(n);
    uint64_t *f2 = ar.take<uint64_t>(nw), *g2 = ar.take<uint64_t>(nw);
    uint64_t *F2 = ar.take<uint64_t>(nw), *G2 = ar.take<uint64_t>(nw);
    uint64_t *h0 = ar.take<uint64_t>(nw), *h1 = ar.take<uint64_t>(nw);
    uint64_t *t0 = ar.take<uint64_t>(nw), *t1 = ar.take<uint64_t>(nw);
    uint32_t *na = ar.take<uint32_t>(n), *nbuf = ar.take<uint32_t>(n), *nc = ar.take<uint32_t>(n);
    if (!ar.ok()) return 0;  // not reached: the size was checked above
    int32_t *w1 = reinterpret_cast<int32_t *>(na);

    const uint8_t *sk = static_cast<const uint8_t *>(priv);
    const uint8_t *kgseed = sk;
    const uint8_t *hpub = sk + P.kgseed_bytes + 2 * nb;
    regen_fg(P, kgseed, f, g);
    gf2_pack8(f2, f, n);
    gf2_pack8(g2, g, n);
    gf2_load(F2, sk + P.kgseed_bytes, n);
    gf2_load(G2, sk + P.kgseed_bytes + nb, n);

    uint8_t mh[MSG_HASH_BYTES];
    sc->absorb(hpub, P.hpub_bytes).finalize().squeeze(mh, sizeof mh);

    uint8_t draw1[40], draw2[SAMPLER_DRAW_BYTES], salt[40], hbuf[256], tbuf[256];
    WipeOnExit wipe_d1(draw1, sizeof draw1), wipe_d2(draw2, sizeof draw2), wipe_t(tbuf, sizeof tbuf);
    keccak::Shake256 hc;
    for (uint32_t attempt = 0;; attempt += 2) {
        // Salt from the first draw.
        rng(rng_ctx, draw1, P.salt_bytes);
        const uint8_t ctr[4] = {static_cast<uint8_t>(attempt), static_cast<uint8_t>(attempt >> 8),
                                static_cast<uint8_t>(attempt >> 16), static_cast<uint8_t>(attempt >> 24)};
        hc.reset();
        hc.absorb(mh, sizeof mh).absorb(kgseed, P.kgseed_bytes).absorb(ctr, 4).absorb(draw1, P.salt_bytes);
        hc.finalize().squeeze(salt, P.salt_bytes);
        KV_PUBLIC(salt, P.salt_bytes);  // the salt is the signature's first field

        // h = SHAKE256(M || salt): h0 || h1, n bits each.
        hc.reset();
        hc.absorb(mh, sizeof mh).absorb(salt, P.salt_bytes).finalize().squeeze(hbuf, P.hash_bytes());
        gf2_load(h0, hbuf, n);
        gf2_load(h1, hbuf + nb, n);

        // t0 = f h0 + F h1, t1 = g h0 + G h1 (mod 2).
        std::memset(t0, 0, 8 * nw);
        std::memset(t1, 0, 8 * nw);
        gf2_mul_acc(t0, f2, h0, nw);
        gf2_mul_acc(t0, F2, h1, nw);
        gf2_mul_acc(t1, g2, h0, nw);
        gf2_mul_acc(t1, G2, h1, nw);
        gf2_store(tbuf, t0, n);
        gf2_store(tbuf + nb, t1, n);

        rng(rng_ctx, draw2, SAMPLER_DRAW_BYTES);
        sample(P, mh, kgseed, attempt + 1, draw2, tbuf, d);

        // The squared norm of d = 2x.
        uint32_t norm = 0;
        for (size_t i = 0; i < 2 * n; i++) norm += static_cast<uint32_t>(d[i] * d[i]);
        bool reject = norm > P.max_norm;
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;

        compute_w1(logn, f, g, d, d + n, na, nbuf, nc, w1);

        // Symmetry breaking, s1 = (h1 - w1) / 2, its range and the length of
        // its encoding, in constant time: a rejected s1 stays secret. w1 goes
        // in as 16-bit words, saturated (a coefficient beyond them rejects s1).
        for (size_t i = 0; i < n; i++) {
            int32_t w = w1[i];
            w ^= (w ^ 32767) & ((32767 - w) >> 31);   // w > 32767
            w ^= (w ^ -32767) & ((w + 32767) >> 31);  // w < -32767
            s1[i] = static_cast<int16_t>(w);
        }
        reject = make_s1(s1, hbuf + nb, n, P.low_s1, P.high_s1, 8 * P.sig_enc_bytes(), s1) != 0;
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;
        KV_PUBLIC(s1, n * sizeof(int16_t));  // the accepted s1 is the signature
        // Cannot fail: the encoded length was checked above.
        const bool encoded = encode_signature(P, salt, s1, static_cast<uint8_t *>(sig));
        return encoded ? 1 : 0;
    }
}

}  // namespace kv::hawk
