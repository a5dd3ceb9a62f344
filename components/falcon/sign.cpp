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

int check_basis(const Params &p, Basis b) {
    // f G - g F must be the constant q: all products are below 2^23 in
    // magnitude, far inside the exactness of the floating-point FFT.
    const unsigned logn = p.logn;
    Wiped<double[3][N_MAX]> w;
    double *a = (*w)[0], *c = (*w)[1], *t = (*w)[2];
    small_to_fft(a, b.f, logn);
    small_to_fft(t, b.G, logn);
    poly_mul_fft(a, t, logn);
    small_to_fft(c, b.g, logn);
    small_to_fft(t, b.F, logn);
    poly_mul_fft(c, t, logn);
    poly_sub(a, c, logn);
    ifft(a, logn);
    uint64_t diff = static_cast<uint64_t>(fpr_rint(a[0]) - Q);
    for (size_t j = 1; j < p.n; j++) diff |= static_cast<uint64_t>(fpr_rint(a[j]));
    KV_PUBLIC(&diff, sizeof diff);  // whether the key is a Falcon basis
    return diff == 0 ? 0 : -1;
}

namespace {

// One attempt at degree 2^LOGN, with its work area sized for that degree:
// the target, the Gram matrix and ffSampling's scratch, which also holds the
// FFT forms of the basis before and after the sampling.
template <unsigned LOGN>
int sample_at(const Params &p, Basis b, const uint16_t *c, ByteSource &src, int16_t *s2) {
    constexpr unsigned logn = LOGN;
    constexpr size_t n = size_t{1} << LOGN, hn = n / 2;
    struct Work {
        double t0[n], t1[n], g00[hn], g11[hn], g01[n];
        double tmp[ffsampling_tmp_doubles(LOGN)];
    };
    static_assert(ffsampling_tmp_doubles(LOGN) >= 4 * n, "the basis fits in the sampler's scratch");
    Wiped<Work> w;
    double *t0 = w->t0, *t1 = w->t1;
    double *bf = w->tmp, *bg = w->tmp + n, *bF = w->tmp + 2 * n, *bG = w->tmp + 3 * n;
    small_to_fft(bf, b.f, logn);
    small_to_fft(bg, b.g, logn);
    small_to_fft(bF, b.F, logn);
    small_to_fft(bG, b.G, logn);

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
    double *a = w->tmp, *bb = w->tmp + n, *u = w->tmp + 2 * n, *fb = w->tmp + 3 * n;
    std::memcpy(a, t0, n * sizeof(double));
    small_to_fft(fb, b.f, logn);
    poly_mul_fft(a, fb, logn);
    std::memcpy(bb, t1, n * sizeof(double));
    small_to_fft(fb, b.F, logn);
    poly_mul_fft(bb, fb, logn);
    poly_add(a, bb, logn);
    ifft(a, logn);
    std::memcpy(u, t0, n * sizeof(double));
    small_to_fft(fb, b.g, logn);
    poly_mul_fft(u, fb, logn);
    std::memcpy(bb, t1, n * sizeof(double));
    small_to_fft(fb, b.G, logn);
    poly_mul_fft(bb, fb, logn);
    poly_add(u, bb, logn);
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

}  // namespace

int sample_signature(const Params &p, Basis b, const uint16_t *c, ByteSource &src, int16_t *s2) {
    return p.logn == 9 ? sample_at<9>(p, b, c, src, s2) : sample_at<LOGN_MAX>(p, b, c, src, s2);
}


namespace {

template <size_t N>
int sign_core_at(const Params &p, uint8_t *sig, Basis b, const uint16_t *c, const uint8_t seed[SEED_BYTES]) {
    Wiped<ByteSource> src;
    source_init_shake(*src, seed, SEED_BYTES);
    int16_t s2[N];
    WipeOnExit wipe_s2(s2, sizeof s2);  // rejected candidates stay private
    uint8_t *field = sig + 1 + NONCE_BYTES;
    const size_t field_len = p.comp_bytes();
    for (;;) {
        int r = sample_signature(p, b, c, *src, s2);
        if (r < 0) return -1;
        if (r == 0) continue;
        size_t len = comp_encode(field, field_len, s2, p.logn);
        if (len == 0) continue;
        std::memset(field + len, 0, field_len - len);
        sig[0] = p.sig_header();
        return 0;
    }
}

}  // namespace

int sign_core(const Params &p, uint8_t *sig, Basis b, const uint16_t *c, const uint8_t seed[SEED_BYTES]) {
    return p.logn == 9 ? sign_core_at<N_MAX / 2>(p, sig, b, c, seed) : sign_core_at<N_MAX>(p, sig, b, c, seed);
}

int sign_with_randomness(const Params &p, uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk,
                         const uint8_t nonce[NONCE_BYTES], const uint8_t seed[SEED_BYTES]) {
    Wiped<SecretBasis> b;
    if (decode_secret_key(p, *b, sk) != 0 || check_basis(p, *b) != 0) return -1;
    std::memcpy(sig + 1, nonce, NONCE_BYTES);
    uint16_t c[N_MAX];
    hash_to_point(c, p.logn, sig + 1, m, mlen);
    if (sign_core(p, sig, *b, c, seed) != 0) {
        secure_zero(sig, p.sig_bytes);
        return -1;
    }
    return 0;
}

}  // namespace kv::falcon
