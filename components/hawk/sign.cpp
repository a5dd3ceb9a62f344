// HAWK signing (HAWK document, "Signing"): M = SHAKE256(msg || hpub), then
// attempts of salt derivation, target t = B h mod 2, Gaussian sampling of
// d = 2x, norm test, w1 = f d1 - g d0 with the symmetry-breaking sign,
// s1 = (h1 - w1) / 2, range test and encoding; in a scratch area of 6n
// bytes (plus 7 for alignment), w1 computed in 16-bit words modulo q.
#include <cstring>

#include "common/ct.h"
#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "common/stack_arena.h"
#include "components/hawk/codec.h"
#include "components/hawk/hawk.h"
#include "components/hawk/modq16.h"
#include "components/hawk/poly2.h"
#include "components/hawk/regen_fg.h"
#include "components/hawk/s1_kernel.h"
#include "components/hawk/sampler.h"
#include "components/keccak/shake.h"

namespace kv::hawk {
namespace {

// The scratch area: three regions of 2n bytes, used in turn as
//   fg: f || g (int8), then d0 (int8), then residues of d0;
//   d:  d0 || d1 (int8, the sampler's output), then residues of d1, then w1, s1;
//   e:  the bit vectors of the reduction t = B h mod 2, then residues of f, g.
constexpr size_t sign_need(const Params &P) { return 7 + 3 * arena_round(2 * P.n); }

static_assert(sign_need(HAWK512) == sign_scratch_for(512) && sign_need(HAWK1024) == sign_scratch_for(1024));

// w1 = f d1 - g d0 is computed modulo q = 61441 (components/hawk/modq16.h),
// after the norm test on d. Its coefficients are inner products of (f, g)
// with signed rotations of (d1, d0), so |w1[i]| <= ||(f, g)|| ||d|| <= B with
// B^2 = 2n (b/2)^2 max_norm (|f[i]|, |g[i]| <= b/2 = n/128 by construction).
// A coefficient that can give an s1 coefficient in range has
// |w1[i]| <= 2 lim + 1 (lim = 2^high_s1); since q > B + 2 lim + 1, such a
// coefficient is its centred residue exactly, and any other has a centred
// residue that is out of range as well. So the range test, the symmetry
// breaking and the accepted s1 are those of the exact w1.
constexpr bool q16_is_exact_enough(const Params &P) {
    const uint64_t half_b = P.n / 128;
    const uint64_t b2 = 2 * P.n * half_b * half_b * P.max_norm;  // B^2
    const uint64_t margin = ModQ::q - (uint64_t{2} << P.high_s1) - 1;
    return margin * margin > b2;
}
static_assert(q16_is_exact_enough(HAWK512) && q16_is_exact_enough(HAWK1024));

// w1 = f d1 - g d0 (centred residues modulo q) over d as int16, from f || g
// in fg and d0 || d1 in d, using e as the third region (every region 2n
// bytes; all three are overwritten). Constant time.
void compute_w1(unsigned logn, uint8_t *fg, uint8_t *d, uint8_t *e) {
    const size_t n = size_t{1} << logn;
    uint16_t *E = reinterpret_cast<uint16_t *>(e);
    uint16_t *D = reinterpret_cast<uint16_t *>(d);
    uint16_t *FG = reinterpret_cast<uint16_t *>(fg);
    modq16::load8<ModQ>(E, reinterpret_cast<const int8_t *>(fg), n);  // f
    modq16::ntt<ModQ>(E, logn);
    std::memcpy(fg, d, n);  // fg = d0 || g
    modq16::load8_upper<ModQ>(D, n);  // d1
    modq16::ntt_mul<ModQ>(D, E, logn);  // f d1
    modq16::load8<ModQ>(E, reinterpret_cast<const int8_t *>(fg + n), n);  // g
    modq16::ntt<ModQ>(E, logn);
    modq16::load8_lower<ModQ>(FG, n);  // d0
    modq16::ntt_mul_sub<ModQ>(FG, E, D, logn);  // f d1 - g d0
    modq16::intt_to_signed<ModQ>(D, logn);
}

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
    uint8_t *fg = ar.take<uint8_t>(2 * n);
    uint8_t *d = ar.take<uint8_t>(2 * n);
    uint8_t *e = ar.take<uint8_t>(2 * n);
    if (!ar.ok()) return 0;  // not reached: the size was checked above
    int8_t *f = reinterpret_cast<int8_t *>(fg), *g = f + n;
    // The bit vectors live in e until w1 is computed there.
    uint64_t *bits = reinterpret_cast<uint64_t *>(e);
    uint64_t *f2 = bits, *g2 = bits + nw, *F2 = bits + 2 * nw, *G2 = bits + 3 * nw;
    uint64_t *h0 = bits + 4 * nw, *h1 = bits + 5 * nw, *t = bits + 6 * nw;

    const uint8_t *sk = static_cast<const uint8_t *>(priv);
    const uint8_t *kgseed = sk;
    const uint8_t *hpub = sk + P.kgseed_bytes + 2 * nb;

    uint8_t mh[MSG_HASH_BYTES];
    sc->absorb(hpub, P.hpub_bytes).finalize().squeeze(mh, sizeof mh);

    uint8_t draw1[40], draw2[SAMPLER_DRAW_BYTES], salt[40], hbuf[256], tbuf[256];
    WipeOnExit wipe_d1(draw1, sizeof draw1), wipe_d2(draw2, sizeof draw2), wipe_t(tbuf, sizeof tbuf);
    const uint8_t *h1bytes = hbuf + nb;
    keccak::Shake256 hc;
    bool have_fg = false;  // f, g and their bit vectors are in place (w1 overwrites them)
    for (uint32_t attempt = 0;; attempt += 2) {
        if (!have_fg) {
            regen_fg(P, kgseed, f, g);
            gf2_pack8(f2, f, n);
            gf2_pack8(g2, g, n);
            gf2_load(F2, sk + P.kgseed_bytes, n);
            gf2_load(G2, sk + P.kgseed_bytes + nb, n);
            have_fg = true;
        }
        // Salt from the first draw.
        rng(rng_ctx, draw1, P.salt_bytes);
        const uint8_t ctr[4] = {static_cast<uint8_t>(attempt), static_cast<uint8_t>(attempt >> 8),
                                static_cast<uint8_t>(attempt >> 16), static_cast<uint8_t>(attempt >> 24)};
        hc.reset();
        hc.absorb(mh, sizeof mh).absorb(kgseed, P.kgseed_bytes).absorb(ctr, 4).absorb(draw1, P.salt_bytes);
        hc.finalize().squeeze(salt, P.salt_bytes);
        KV_PUBLIC(salt, P.salt_bytes);  // the salt is the signature's first field

        // h = SHAKE256(M || salt): h0 || h1, n bits each (h1 stays in hbuf).
        hc.reset();
        hc.absorb(mh, sizeof mh).absorb(salt, P.salt_bytes).finalize().squeeze(hbuf, P.hash_bytes());
        gf2_load(h0, hbuf, n);
        gf2_load(h1, h1bytes, n);

        // t0 = f h0 + F h1, t1 = g h0 + G h1 (mod 2).
        std::memset(t, 0, 8 * nw);
        gf2_mul2_acc(t, f2, h0, F2, h1, nw);
        gf2_store(tbuf, t, n);
        std::memset(t, 0, 8 * nw);
        gf2_mul2_acc(t, g2, h0, G2, h1, nw);
        gf2_store(tbuf + nb, t, n);

        rng(rng_ctx, draw2, SAMPLER_DRAW_BYTES);
        int8_t *dd = reinterpret_cast<int8_t *>(d);
        sample(P, mh, kgseed, attempt + 1, draw2, tbuf, dd);

        // The squared norm of d = 2x.
        uint32_t norm = 0;
        for (size_t i = 0; i < 2 * n; i++) norm += static_cast<uint32_t>(dd[i] * dd[i]);
        bool reject = norm > P.max_norm;
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;

        compute_w1(logn, fg, d, e);
        have_fg = false;
        int16_t *w1 = reinterpret_cast<int16_t *>(d);
        int16_t *s1 = w1;  // written over w1, coefficient by coefficient

        // Symmetry breaking, s1 = (h1 - w1) / 2, its range and the length of
        // its encoding, in constant time: a rejected s1 stays secret. w1 is
        // centred modulo 61441, within the range make_s1 takes.
        reject = make_s1(w1, h1bytes, n, P.low_s1, P.high_s1, 8 * P.sig_enc_bytes(), s1) != 0;
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;
        KV_PUBLIC(s1, n * sizeof(int16_t));  // the accepted s1 is the signature
        // Cannot fail: the encoded length was checked above.
        const bool encoded = encode_signature(P, salt, s1, static_cast<uint8_t *>(sig));
        return encoded ? 1 : 0;
    }
}

}  // namespace kv::hawk
