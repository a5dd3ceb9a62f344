// Falcon key generation (Falcon specification v1.2, section 3.8, Algorithms
// 4 and 5, eq. (3.28) and (3.29)): Gaussian f and g from a SHAKE256 stream,
// the invertibility and Gram-Schmidt norm checks, NTRUSolve through the
// shared solver, h = g / f mod q, and the encodings of section 3.11.
#include <cmath>
#include <cstring>

#include "common/secure_zero.h"
#include "components/falcon/codec.h"
#include "components/falcon/falcon.h"
#include "components/falcon/fft.h"
#include "components/falcon/modq.h"
#if defined(KV_FALCON_HAVE_NTRU)
#include "components/ntru/ntru.h"
#endif

namespace kv::falcon {

namespace {

// One coefficient of D_{Z, sigma_{f,g}}: the sum of 4096/n samples of
// SamplerZ(0, sigma*) with sigma* = 1.17 sqrt(q / 8192) (eq. (3.29)).
int32_t gaussian_fg(ByteSource &src, const Params &p, double isigma_star) {
    int32_t v = 0;
    for (size_t k = 0; k < 4096 / p.n; k++) v += sampler_z(src, 0.0, isigma_star, p.sigma_min);
    return v;
}

// gamma^2 <= 1.17^2 q (eq. (3.28)): ||(g, -f)||^2 and
// ||(q adj(f), q adj(g)) / (f adj(f) + g adj(g))||^2 = (q^2 / n) sum over all
// roots of 1 / (|f|^2 + |g|^2), the sum over the kept half counted twice.
bool short_gram_schmidt(const Params &p, const int8_t *f, const int8_t *g) {
    const double bound = 1.17 * 1.17 * Q;
    int32_t sq = 0;
    for (size_t j = 0; j < p.n; j++) sq += f[j] * f[j] + g[j] * g[j];
    Wiped<double[N_MAX]> tf, tg, d;
    for (size_t j = 0; j < p.n; j++) {
        (*tf)[j] = f[j];
        (*tg)[j] = g[j];
    }
    fft(*tf, p.logn);
    fft(*tg, p.logn);
    poly_norm2_fft(*d, *tf, *tg, p.logn);
    double inv_sum = 0.0;
    for (size_t j = 0; j < p.n / 2; j++) inv_sum += 1.0 / (*d)[j];
    const double orth = (2.0 * Q * Q / static_cast<double>(p.n)) * inv_sum;
    return static_cast<double>(sq) <= bound && orth <= bound;  // rejection decision
}

// NTRUSolve (Algorithm 6) through the shared solver: F, G with
// f G - g F = q and every coefficient in [-127, 127]. Returns 0 or -1.
int solve_ntru(const Params &p, int8_t *F, int8_t *G, const int8_t *f, const int8_t *g) {
#if defined(KV_FALCON_HAVE_NTRU)
    static_assert(sizeof(p) > 0);
    alignas(8) uint8_t scratch[kv::ntru::scratch_bytes(LOGN_MAX)];
    int r = kv::ntru::solve(p.logn, f, g, static_cast<int32_t>(Q), FG_MAX_BIG, F, G, scratch, sizeof scratch);
    secure_zero(scratch, sizeof scratch);
    return r;
#else
    (void)p, (void)F, (void)G, (void)f, (void)g;
    return -1;
#endif
}

}  // namespace

int keygen_from_seed(const Params &p, uint8_t *pk, uint8_t *sk, const uint8_t seed[SEED_BYTES]) {
    const double isigma_star = 1.0 / (1.17 * std::sqrt(Q / 8192.0));
    Wiped<ByteSource> src;
    source_init_shake(*src, seed, SEED_BYTES);
    Wiped<SecretBasis> b;
    uint16_t h[N_MAX];
    for (;;) {
        // f_i, g_i alternately (Algorithm 5, lines 2 to 4); a coefficient
        // beyond the secret-key field restarts, like the checks below.
        int32_t over = 0;
        for (size_t j = 0; j < p.n; j++) {
            int32_t vf = gaussian_fg(*src, p, isigma_star);
            int32_t vg = gaussian_fg(*src, p, isigma_star);
            over |= (vf > p.fg_max()) | (vf < -p.fg_max()) | (vg > p.fg_max()) | (vg < -p.fg_max());
            b->f[j] = static_cast<int8_t>(vf);
            b->g[j] = static_cast<int8_t>(vg);
        }
        if (over) continue;
        // f invertible modulo q (line 7); h = g / f mod q for later.
        if (public_from_basis(p, h, *b) != 0) continue;
        if (!short_gram_schmidt(p, b->f, b->g)) continue;
        if (solve_ntru(p, b->F, b->G, b->f, b->g) != 0) {
#if defined(KV_FALCON_HAVE_NTRU)
            continue;
#else
            return -1;
#endif
        }
        break;
    }
    // Secret key: header, f, g, F.
    const size_t fg_len = p.n * p.fg_bits / 8;
    sk[0] = p.sk_header();
    size_t pos = 1;
    size_t k = trim_i8_encode(sk + pos, p.sk_bytes - pos, b->f, p.logn, p.fg_bits);
    int bad = k != fg_len;
    pos += fg_len;
    k = trim_i8_encode(sk + pos, p.sk_bytes - pos, b->g, p.logn, p.fg_bits);
    bad |= k != fg_len;
    pos += fg_len;
    k = trim_i8_encode(sk + pos, p.sk_bytes - pos, b->F, p.logn, 8);
    bad |= k != p.n;
    pos += p.n;
    bad |= pos != p.sk_bytes;
    // Public key: header, h.
    pk[0] = p.pk_header();
    bad |= modq_encode(pk + 1, h, p.logn) != p.pk_bytes - 1;
    return bad ? -1 : 0;
}

}  // namespace kv::falcon
