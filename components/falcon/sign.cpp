// Falcon signing (Falcon specification v1.2, section 3.9, Algorithm 10) and
// the secret-key decoding it starts from (section 3.11.5).
#include <cstring>

#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/falcon/codec.h"
#include "components/falcon/falcon.h"
#include "components/falcon/ffsampling.h"
#include "components/falcon/fft.h"
#include "components/falcon/hash_to_point.h"
#include "components/falcon/modq.h"

namespace kv::falcon {

int decode_secret_key(const Params &p, SecretBasis &b, const uint8_t *sk) {
    if (sk[0] != p.sk_header()) return -1;
    const size_t fg_len = (p.n * p.fg_bits) / 8;
    size_t pos = 1;
    size_t k = trim_i8_decode(b.f, p.logn, p.fg_bits, sk + pos, p.sk_bytes - pos);
    int bad = k == 0;
    pos += fg_len;
    k = trim_i8_decode(b.g, p.logn, p.fg_bits, sk + pos, p.sk_bytes - pos);
    bad |= k == 0;
    pos += fg_len;
    k = trim_i8_decode(b.F, p.logn, 8, sk + pos, p.sk_bytes - pos);
    bad |= k == 0;
    pos += p.n;
    bad |= pos != p.sk_bytes;
    KV_PUBLIC(&bad, sizeof bad);  // whether the key is well-formed
    if (bad) return -1;
    uint16_t tmp[3 * N_MAX];
    int r = recompute_G(b.G, b.f, b.g, b.F, p.logn, tmp);
    KV_PUBLIC(&r, sizeof r);  // whether the key is well-formed
    return r;
}

int public_from_basis(const Params &p, uint16_t *h, const SecretBasis &b) {
    uint16_t tmp[2 * N_MAX];
    return modq_div_small(h, b.g, b.f, p.logn, tmp);
}

int expand_basis(const Params &p, ExpandedBasis &eb, const SecretBasis &b) {
    const unsigned logn = p.logn;
    for (size_t j = 0; j < p.n; j++) {
        eb.f[j] = b.f[j];
        eb.g[j] = b.g[j];
        eb.F[j] = b.F[j];
        eb.G[j] = b.G[j];
    }
    fft(eb.f, logn);
    fft(eb.g, logn);
    fft(eb.F, logn);
    fft(eb.G, logn);
    // f G - g F must be the constant q: all products are below 2^23 in
    // magnitude, far inside the exactness of the floating-point FFT.
    Wiped<double[N_MAX]> a, c;
    std::memcpy(*a, eb.f, p.n * sizeof(double));
    poly_mul_fft(*a, eb.G, logn);
    std::memcpy(*c, eb.g, p.n * sizeof(double));
    poly_mul_fft(*c, eb.F, logn);
    poly_sub(*a, *c, logn);
    ifft(*a, logn);
    uint64_t diff = static_cast<uint64_t>(fpr_rint((*a)[0]) - Q);
    for (size_t j = 1; j < p.n; j++) diff |= static_cast<uint64_t>(fpr_rint((*a)[j]));
    KV_PUBLIC(&diff, sizeof diff);  // whether the key is a Falcon basis
    return diff == 0 ? 0 : -1;
}

int sample_signature(const Params &p, const ExpandedBasis &eb, const uint16_t *c, ByteSource &src, int16_t *s2) {
    const unsigned logn = p.logn;
    const size_t n = p.n, hn = n / 2;
    struct Work {
        double t0[N_MAX], t1[N_MAX], g00[N_MAX / 2], g11[N_MAX / 2], g01[N_MAX];
        double tmp[ffsampling_tmp_doubles(LOGN_MAX)];
    };
    Wiped<Work> w;
    double *t0 = w->t0, *t1 = w->t1;

    // t = (-FFT(c) FFT(F) / q, FFT(c) FFT(f) / q)  (Algorithm 10, line 3)
    for (size_t j = 0; j < n; j++) t1[j] = c[j];
    fft(t1, logn);
    std::memcpy(t0, t1, n * sizeof(double));
    poly_mul_fft(t0, eb.F, logn);
    poly_mulconst(t0, -1.0 / Q, logn);
    poly_mul_fft(t1, eb.f, logn);
    poly_mulconst(t1, 1.0 / Q, logn);

    // Gram matrix of B = [[g, -f], [G, -F]]: G00 = g g* + f f*,
    // G01 = g G* + f F*, G11 = G G* + F F*.
    poly_norm2_fft(w->g00, eb.g, eb.f, logn);
    poly_norm2_fft(w->g11, eb.G, eb.F, logn);
    for (size_t j = 0; j < hn; j++) {
        const double ar = eb.g[j], ai = eb.g[j + hn], br = eb.G[j], bi = -eb.G[j + hn];
        const double cr = eb.f[j], ci = eb.f[j + hn], dr = eb.F[j], di = -eb.F[j + hn];
        w->g01[j] = (ar * br - ai * bi) + (cr * dr - ci * di);
        w->g01[j + hn] = (ar * bi + ai * br) + (cr * di + ci * dr);
    }

    const LeafParams lp{1.0 / p.sigma, p.sigma_min};
    if (ff_sampling(src, lp, t0, t1, w->g00, w->g01, w->g11, logn, w->tmp) != 0) return -1;

    // s2 = z0 f + z1 F and z0 g + z1 G, back to coefficients.
    double *a = w->tmp, *b = w->tmp + n, *u = w->tmp + 2 * n;
    std::memcpy(a, t0, n * sizeof(double));
    poly_mul_fft(a, eb.f, logn);
    std::memcpy(b, t1, n * sizeof(double));
    poly_mul_fft(b, eb.F, logn);
    poly_add(a, b, logn);
    ifft(a, logn);
    std::memcpy(u, t0, n * sizeof(double));
    poly_mul_fft(u, eb.g, logn);
    std::memcpy(b, t1, n * sizeof(double));
    poly_mul_fft(b, eb.G, logn);
    poly_add(u, b, logn);
    ifft(u, logn);

    // ||(s1, s2)||^2, without branches; a coefficient beyond 2^20 makes the
    // candidate too long by itself (and keeps the sum from overflowing).
    uint64_t norm = 0, big = 0;
    for (size_t j = 0; j < n; j++) {
        const int64_t v2 = fpr_rint(a[j]);
        const int64_t v1 = static_cast<int64_t>(c[j]) - fpr_rint(u[j]);
        big |= static_cast<uint64_t>(v2 + (1 << 20)) >> 21;
        big |= static_cast<uint64_t>(v1 + (1 << 20)) >> 21;
        const uint64_t u1 = static_cast<uint64_t>(v1), u2 = static_cast<uint64_t>(v2);
        norm += u1 * u1 + u2 * u2;
        s2[j] = static_cast<int16_t>(v2);
    }
    // Rejection decision (Algorithm 10, line 8). A kept candidate is
    // compressed and published, or dropped if it does not fit (a rejection).
    int keep = (big == 0) & (norm <= p.beta2);
    KV_PUBLIC(&keep, sizeof keep);  // rejection decision only
    if (keep) KV_PUBLIC(s2, n * sizeof *s2);  // the signature value (or a rejected candidate)
    return keep;
}

int sign_core(const Params &p, uint8_t *sig, const ExpandedBasis &eb, const uint16_t *c,
              const uint8_t seed[SEED_BYTES]) {
    Wiped<ByteSource> src;
    source_init_shake(*src, seed, SEED_BYTES);
    int16_t s2[N_MAX];
    WipeOnExit wipe_s2(s2, sizeof s2);  // rejected candidates stay private
    uint8_t *field = sig + 1 + NONCE_BYTES;
    const size_t field_len = p.comp_bytes();
    for (;;) {
        int r = sample_signature(p, eb, c, *src, s2);
        if (r < 0) return -1;
        if (r == 0) continue;
        size_t len = comp_encode(field, field_len, s2, p.logn);
        if (len == 0) continue;
        std::memset(field + len, 0, field_len - len);
        sig[0] = p.sig_header();
        return 0;
    }
}

int sign_with_randomness(const Params &p, uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk,
                         const uint8_t nonce[NONCE_BYTES], const uint8_t seed[SEED_BYTES]) {
    Wiped<SecretBasis> b;
    Wiped<ExpandedBasis> eb;
    if (decode_secret_key(p, *b, sk) != 0 || expand_basis(p, *eb, *b) != 0) return -1;
    std::memcpy(sig + 1, nonce, NONCE_BYTES);
    uint16_t c[N_MAX];
    hash_to_point(c, p.logn, sig + 1, m, mlen);
    if (sign_core(p, sig, *eb, c, seed) != 0) {
        secure_zero(sig, p.sig_bytes);
        return -1;
    }
    return 0;
}

}  // namespace kv::falcon
