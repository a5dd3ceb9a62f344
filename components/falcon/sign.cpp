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

int decode_secret_key(const Params &p, BasisOut b, const uint8_t *sk) {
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

int public_from_basis(const Params &p, uint16_t *h, Basis b) {
    uint16_t tmp[2 * N_MAX];
    return modq_div_small(h, b.g, b.f, p.logn, tmp);
}

void small_to_fft(double *out, const int8_t *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    for (size_t j = 0; j < n; j++) out[j] = a[j];
    fft(out, logn);
}

namespace {

// f G - g F must be the constant q: all products are below 2^23 in
// magnitude, far inside the exactness of the floating-point FFT. bf, bg,
// bF, bG: the FFT forms of the basis; a and c: n doubles of scratch each.
int ntru_equation_holds(unsigned logn, const double *bf, const double *bg, const double *bF, const double *bG,
                        double *a, double *c) {
    const size_t n = size_t{1} << logn;
    std::memcpy(a, bf, n * sizeof(double));
    poly_mul_fft(a, bG, logn);
    std::memcpy(c, bg, n * sizeof(double));
    poly_mul_fft(c, bF, logn);
    poly_sub(a, c, logn);
    ifft(a, logn);
    uint64_t diff = static_cast<uint64_t>(fpr_rint(a[0]) - Q);
    for (size_t j = 1; j < n; j++) diff |= static_cast<uint64_t>(fpr_rint(a[j]));
    KV_PUBLIC(&diff, sizeof diff);  // whether the key is a Falcon basis
    return diff == 0;
}

}  // namespace

int check_basis(const Params &p, Basis b) {
    const unsigned logn = p.logn;
    Wiped<double[6][N_MAX]> w;
    double(&v)[6][N_MAX] = *w;
    small_to_fft(v[0], b.f, logn);
    small_to_fft(v[1], b.g, logn);
    small_to_fft(v[2], b.F, logn);
    small_to_fft(v[3], b.G, logn);
    return ntru_equation_holds(logn, v[0], v[1], v[2], v[3], v[4], v[5]) ? 0 : -1;
}

namespace {

// The work area at degree 2^LOGN: the target, the Gram matrix and
// ffSampling's scratch, which also holds the FFT forms of the basis before
// and after the sampling.
template <unsigned LOGN>
struct Work {
    static constexpr size_t n = size_t{1} << LOGN, hn = n / 2;
    double t0[n], t1[n], g00[hn], g11[hn], g01[n];
    double tmp[ffsampling_tmp_doubles(LOGN)];
    static_assert(ffsampling_tmp_doubles(LOGN) >= 4 * n, "the basis fits in the sampler's scratch");
    double *bf() { return tmp; }
    double *bg() { return tmp + n; }
    double *bF() { return tmp + 2 * n; }
    double *bG() { return tmp + 3 * n; }
};

template <unsigned LOGN>
void basis_to_fft(Work<LOGN> &w, Basis b) {
    small_to_fft(w.bf(), b.f, LOGN);
    small_to_fft(w.bg(), b.g, LOGN);
    small_to_fft(w.bF(), b.F, LOGN);
    small_to_fft(w.bG(), b.G, LOGN);
}

// out = coefficients of z0 x + z1 X, with z0, z1 in FFT form and x, X small
// polynomials (their FFT forms recomputed in scratch, 2 n doubles).
void combine(double *out, const double *z0, const double *z1, const int8_t *x, const int8_t *X, unsigned logn,
             double *scratch) {
    const size_t n = size_t{1} << logn;
    double *t = scratch, *xb = scratch + n;
    std::memcpy(out, z0, n * sizeof(double));
    small_to_fft(xb, x, logn);
    poly_mul_fft(out, xb, logn);
    std::memcpy(t, z1, n * sizeof(double));
    small_to_fft(xb, X, logn);
    poly_mul_fft(t, xb, logn);
    poly_add(out, t, logn);
    ifft(out, logn);
}

// One attempt with the basis' FFT forms already in w (they are consumed).
template <unsigned LOGN>
int attempt(const Params &p, Work<LOGN> &wk, Basis b, const uint16_t *c, ByteSource &src, int16_t *s2) {
    constexpr unsigned logn = LOGN;
    constexpr size_t n = size_t{1} << LOGN, hn = n / 2;
    Work<LOGN> *w = &wk;
    double *t0 = w->t0, *t1 = w->t1;
    double *bf = w->bf(), *bg = w->bg(), *bF = w->bF(), *bG = w->bG();

    // t = (-FFT(c) FFT(F) / q, FFT(c) FFT(f) / q)  (Algorithm 10, line 3)
    for (size_t j = 0; j < n; j++) t1[j] = c[j];
    fft(t1, logn);
    std::memcpy(t0, t1, n * sizeof(double));
    poly_mul_fft(t0, bF, logn);
    poly_mulconst(t0, -1.0 / Q, logn);
    poly_mul_fft(t1, bf, logn);
    poly_mulconst(t1, 1.0 / Q, logn);

    // Gram matrix of B = [[g, -f], [G, -F]]: G00 = g g* + f f*,
    // G01 = g G* + f F*, G11 = G G* + F F*.
    poly_norm2_fft(w->g00, bg, bf, logn);
    poly_norm2_fft(w->g11, bG, bF, logn);
    for (size_t j = 0; j < hn; j++) {
        const double ar = bg[j], ai = bg[j + hn], br = bG[j], bi = -bG[j + hn];
        const double cr = bf[j], ci = bf[j + hn], dr = bF[j], di = -bF[j + hn];
        w->g01[j] = (ar * br - ai * bi) + (cr * dr - ci * di);
        w->g01[j + hn] = (ar * bi + ai * br) + (cr * di + ci * dr);
    }

    const LeafParams lp{1.0 / p.sigma, p.sigma_min};
    if (ff_sampling(src, lp, t0, t1, w->g00, w->g01, w->g11, logn, w->tmp) != 0) return -1;

    // s2 = z0 f + z1 F and z0 g + z1 G, back to coefficients; the basis
    // forms are recomputed one at a time into the scratch.
    double *a = w->tmp, *u = w->tmp + n, *scratch = w->tmp + 2 * n;
    combine(a, t0, t1, b.f, b.F, logn, scratch);
    combine(u, t0, t1, b.g, b.G, logn, scratch);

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
    // Rejection decision (Algorithm 10, line 8), joined with whether the
    // compressed s2 fits the signature's field (computed in constant time):
    // a candidate that is short enough but does not compress is rejected like
    // any other, and only the kept one, which is published, is declassified.
    const uint32_t fits = comp_fits(s2, logn, p.comp_bytes());
    int keep = static_cast<int>((big == 0) & (norm <= p.beta2) & (fits != 0));
    KV_PUBLIC(&keep, sizeof keep);  // rejection decision only
    if (keep) KV_PUBLIC(s2, n * sizeof *s2);  // the signature value
    return keep;
}

template <unsigned LOGN>
int sample_at(const Params &p, Basis b, const uint16_t *c, ByteSource &src, int16_t *s2) {
    Wiped<Work<LOGN>> w;
    basis_to_fft(*w, b);
    return attempt(p, *w, b, c, src, s2);
}

}  // namespace

int sample_signature(const Params &p, Basis b, const uint16_t *c, ByteSource &src, int16_t *s2) {
    return p.logn == 9 ? sample_at<9>(p, b, c, src, s2) : sample_at<LOGN_MAX>(p, b, c, src, s2);
}


namespace {

// The basis' FFT forms and the NTRU equation first (a key that fails is
// refused before prepare runs), then prepare draws or copies the nonce and
// seed and hashes c; the first attempt uses the forms already computed.
template <unsigned LOGN>
int sign_core_at(const Params &p, uint8_t *sig, Basis b, const SignPrepare &prepare) {
    constexpr size_t n = size_t{1} << LOGN;
    Wiped<Work<LOGN>> w;
    basis_to_fft(*w, b);
    if (!ntru_equation_holds(LOGN, w->bf(), w->bg(), w->bF(), w->bG(), w->t0, w->t1)) return -1;
    uint16_t c[n];
    Wiped<uint8_t[SEED_BYTES]> seed;
    if (prepare.fn(prepare.ctx, sig, c, *seed) != 0) return -1;
    Wiped<ByteSource> src;
    source_init_shake(*src, *seed, SEED_BYTES);
    int16_t s2[n];
    WipeOnExit wipe_s2(s2, sizeof s2);  // rejected candidates stay private
    uint8_t *field = sig + 1 + NONCE_BYTES;
    const size_t field_len = p.comp_bytes();
    for (bool first = true;; first = false) {
        if (!first) basis_to_fft(*w, b);
        int r = attempt(p, *w, b, c, *src, s2);
        if (r < 0) return -1;
        if (r == 0) continue;
        // A kept candidate fits (attempt checked it): encoding cannot fail.
        size_t len = comp_encode(field, field_len, s2, p.logn);
        if (len == 0) return -1;
        std::memset(field + len, 0, field_len - len);
        sig[0] = p.sig_header();
        return 0;
    }
}

}  // namespace

int sign_core(const Params &p, uint8_t *sig, Basis b, const SignPrepare &prepare) {
    return p.logn == 9 ? sign_core_at<9>(p, sig, b, prepare) : sign_core_at<LOGN_MAX>(p, sig, b, prepare);
}

int sign_with_randomness(const Params &p, uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk,
                         const uint8_t nonce[NONCE_BYTES], const uint8_t seed[SEED_BYTES]) {
    Wiped<SecretBasis> b;
    if (decode_secret_key(p, *b, sk) != 0) return -1;
    struct Given {
        const Params &p;
        const uint8_t *m;
        size_t mlen;
        const uint8_t *nonce, *seed;
    } given{p, m, mlen, nonce, seed};
    const SignPrepare prepare{&given, [](void *ctx, uint8_t *sg, uint16_t *c, uint8_t *sd) {
        const Given &g = *static_cast<const Given *>(ctx);
        std::memcpy(sg + 1, g.nonce, NONCE_BYTES);
        hash_to_point(c, g.p.logn, sg + 1, g.m, g.mlen);
        std::memcpy(sd, g.seed, SEED_BYTES);
        return 0;
    }};
    if (sign_core(p, sig, *b, prepare) != 0) {
        secure_zero(sig, p.sig_bytes);
        return -1;
    }
    return 0;
}

}  // namespace kv::falcon
