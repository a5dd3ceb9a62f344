// HAWK key generation (HAWK document, "Key generation"): per attempt a fresh
// kgseed, f and g by Regeneratefg, the parity, norm, invertibility and
// (1/q00)[0] tests, the NTRU equation f G - g F = 1, the coefficient bounds on
// F, G, q00, q01 and q11, and the public-key encoding; any failure restarts
// with a new seed.
#include <cstring>

#include "common/ct.h"
#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "common/stack_arena.h"
#include "components/hawk/codec.h"
#include "components/hawk/fxfft.h"
#include "components/hawk/hawk.h"
#include "components/hawk/modp.h"
#include "components/hawk/quad_form.h"
#include "components/hawk/regen_fg.h"
#include "components/ntru/ntru.h"

namespace kv::hawk {
namespace {

// f, g and F, G (int8), then an area used first by the NTRU solver and
// afterwards by the public quadratic form (four n-word NTT buffers, where
// q00, q01, q11 end as int32 and q00, q01 as int16 go to the fourth): the
// two are never live together.
constexpr size_t keygen_form_bytes(size_t n) { return 4 * 4 * n; }
constexpr size_t keygen_need(const Params &P) {
    const size_t n = P.n;
    const size_t ntru_area = arena_round(ntru::scratch_bytes(P.logn));
    return 7 + 4 * arena_round(n)  // f, g, F, G
           + (ntru_area > keygen_form_bytes(n) ? ntru_area : keygen_form_bytes(n));
}

static_assert(keygen_need(HAWK512) <= keygen_scratch_for(512) && keygen_need(HAWK1024) <= keygen_scratch_for(1024));

// True when q00 = f f* + g g* is invertible modulo m.p (no NTT slot is 0).
// a, b: n-word buffers.
[[nodiscard]] bool q00_invertible(unsigned logn, const int8_t *f, const int8_t *g, const ModP &m, uint32_t *a, uint32_t *b) {
    const size_t n = size_t{1} << logn;
    mp_load8(a, f, logn, m.p);
    mp_ntt(a, logn, m);
    mp_load8(b, g, logn, m.p);
    mp_ntt(b, logn, m);
    uint32_t zero = 0;
    for (size_t k = 0; k < n; k++) {
        const size_t r = n - 1 - k;
        const uint32_t v = mod31::add(mod31::mmul(a[k], a[r], m), mod31::mmul(b[k], b[r], m), m.p);
        zero |= ct::mask_zero32(v);
    }
    KV_PUBLIC(&zero, sizeof zero);  // rejection decision only
    return zero == 0;
}

// The constant coefficient of 1/q00 over the reals, q00 = f f* + g g*, as a
// fixed-point value with 32 fractional bits, from the 32-bit fixed-point FFT
// of f and g: q00 is real and positive at every root, and
// (1/q00)[0] = (2/n) * sum over the n/2 slots of 1/q00(root). Returns
// UINT64_MAX when some q00(root) < 1 (then (1/q00)[0] > 2/n exceeds beta0 in
// both parameter sets). The FFTs are constant time; the divisions work on
// values of q00, which the public key reveals. a, b: n int32 each.
uint64_t inv_q00_const_fx32(const Params &P, const int8_t *f, const int8_t *g, int32_t *a, int32_t *b) {
    const unsigned logn = P.logn;
    const size_t n = P.n, hn = n / 2;
    // Input shift: |coefficient| * sqrt(2) * 2^S stays below 2^31.
    const unsigned S = logn == 9 ? 28 : 27;
    const unsigned E = 2 * (S - (logn - 1));  // slots of |f|^2 + |g|^2 carry q00(root) * 2^E
    for (size_t i = 0; i < n; i++) {
        a[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(f[i])) << S);
        b[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(g[i])) << S);
    }
    fx_fft(a, logn);
    fx_fft(b, logn);
    uint64_t sum = 0;
    for (size_t u = 0; u < hn; u++) {
        const int64_t ar = a[u], ai = a[u + hn], br = b[u], bi = b[u + hn];
        const uint64_t q = static_cast<uint64_t>(ar * ar) + static_cast<uint64_t>(ai * ai) +
                           static_cast<uint64_t>(br * br) + static_cast<uint64_t>(bi * bi);
        uint64_t q32 = q >> (E - 32);  // q00(root) * 2^32
        KV_PUBLIC(&q32, sizeof q32);  // a value of q00, which the public key gives
        if ((q32 >> 32) == 0) return UINT64_MAX;
        sum += ~uint64_t{0} / q32;           // 2^32 / q00(root)
    }
    return sum >> (logn - 1);
}

}  // namespace

size_t keygen_scratch_bytes(unsigned logn) {
    const Params *P = params_for(logn);
    return P ? keygen_scratch_for(P->n) : 0;
}

int hawk_keygen(unsigned logn, void *priv, void *pub, RandomFn rng, void *rng_ctx, void *tmp, size_t tmp_len) {
    const Params *PP = params_for(logn);
    if (PP == nullptr) return 0;
    const Params &P = *PP;
    if (tmp_len < keygen_scratch_for(P.n)) return 0;
    const size_t n = P.n;
    StackArena ar(tmp, tmp_len);
    WipeOnExit wipe_tmp(ar.base(), ar.size());
    int8_t *f = ar.take<int8_t>(n);
    int8_t *g = ar.take<int8_t>(n);
    int8_t *F = ar.take<int8_t>(n);
    int8_t *G = ar.take<int8_t>(n);
    const size_t shared = ar.mark();
    const size_t ntru_len = ar.size() - arena_round(ar.mark());  // the rest of the area
    uint8_t *ntru_tmp = ar.take<uint8_t>(ntru_len);
    ar.release(shared);
    uint32_t *W = ar.take<uint32_t>(4 * n);
    if (!ar.ok()) return 0;  // not reached: the size was checked above
    uint32_t *A = W, *B = W + n;
    const int32_t *Q00 = reinterpret_cast<const int32_t *>(W), *Q01 = Q00 + n, *Q11 = Q00 + 2 * n;
    int16_t *q00 = reinterpret_cast<int16_t *>(W + 3 * n);  // q00, q01 as int16 for the encoding
    int16_t *q01 = q00 + n;

    uint8_t *pk = static_cast<uint8_t *>(pub);
    uint8_t *sk = static_cast<uint8_t *>(priv);
    uint8_t kgseed[40];
    WipeOnExit wipe_seed(kgseed, sizeof kgseed);
    for (;;) {
        rng(rng_ctx, kgseed, P.kgseed_bytes);
        regen_fg(P, kgseed, f, g);

        // f(1) and g(1) odd: f and g invertible modulo 2 (rejection decision).
        uint32_t pf = 0, pg = 0, norm = 0;
        for (size_t i = 0; i < n; i++) {
            pf += static_cast<uint32_t>(f[i]);
            pg += static_cast<uint32_t>(g[i]);
            norm += static_cast<uint32_t>(f[i] * f[i] + g[i] * g[i]);
        }
        uint32_t reject = ((pf & pg & 1u) ^ 1u) | (ct::mask_lt32(norm, P.l2low) & 1u);
        KV_PUBLIC(&reject, sizeof reject);  // rejection decision only
        if (reject) continue;
        if (!q00_invertible(logn, f, g, MODP1, A, B) || !q00_invertible(logn, f, g, MODP2, A, B)) continue;
        if (inv_q00_const_fx32(P, f, g, reinterpret_cast<int32_t *>(A), reinterpret_cast<int32_t *>(B)) >
            P.beta0_fx32)
            continue;
        // f G - g F = 1 with |F_i|, |G_i| <= 127 (the solver returns the Babai-reduced pair);
        // the solver also refuses the rare pair beyond its fixed per-level sizes (a new draw).
        if (!ntru::solve(logn, f, g, 1, FG_COEF_LIMIT, F, G, ntru_tmp, ntru_len)) continue;

        quad_form(logn, f, g, F, G, W);
        // q00 and q01 are the public key; q11 follows from them (q00 q11 = 1 + q01 q01*).
        KV_PUBLIC(Q00, n * sizeof(int32_t));
        KV_PUBLIC(Q01, n * sizeof(int32_t));
        KV_PUBLIC(Q11, n * sizeof(int32_t));
        // Bounds on the public quadratic form (rejection decisions on public values).
        const int32_t lim00 = int32_t{1} << P.high00, lim01 = int32_t{1} << P.high01;
        const int32_t lim11 = int32_t{1} << P.high11;
        bool ok = Q00[0] >= -32768 && Q00[0] <= 32767;
        for (size_t i = 0; i < n; i++) {
            if (i > 0) ok = ok && Q00[i] > -lim00 && Q00[i] < lim00 && Q11[i] > -lim11 && Q11[i] < lim11;
            ok = ok && Q01[i] > -lim01 && Q01[i] < lim01;
            q00[i] = static_cast<int16_t>(Q00[i]);
            q01[i] = static_cast<int16_t>(Q01[i]);
        }
        if (!ok) continue;
        if (!encode_public(P, q00, q01, pk)) continue;

        uint8_t hpub[64];
        keccak::shake256(hpub, P.hpub_bytes, pk, P.pk_bytes);
        encode_secret(P, kgseed, F, G, hpub, sk);
        return 1;
    }
}

}  // namespace kv::hawk
