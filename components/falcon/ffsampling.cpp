// ffSampling with LDL* on the fly (Falcon specification v1.2, Algorithms 8,
// 9 and 11).
#include "components/falcon/ffsampling.h"

#include <cmath>
#include <cstring>

#include "common/ctgrind.h"
#include "components/falcon/fft.h"
#include "components/falcon/params.h"

namespace kv::falcon {

namespace {

struct Ctx {
    ByteSource &src;
    double inv_sigma, sigma_min, isig_lo, isig_hi;
    uint32_t bad;
};

// 1/sigma' = sqrt(d) / sigma for a leaf value d; out-of-range values (and NaN)
// are flagged and clamped, without branches.
inline double leaf_isigma(Ctx &c, double d) {
    double is = std::sqrt(d) * c.inv_sigma;
    c.bad |= static_cast<uint32_t>(!((is >= c.isig_lo) & (is <= c.isig_hi)));
    is = is > c.isig_lo ? is : c.isig_lo;
    is = is < c.isig_hi ? is : c.isig_hi;
    return is;
}

// own_g11: g11 is this node's alone (the root), so D11 is written over it;
// below the root g11 is the same array as g00 and D11 goes to tmp.
void rec(Ctx &c, double *t0, double *t1, const double *g00, double *g01, double *g11, unsigned logn, double *tmp,
         bool own_g11) {
    if (logn == 1) {
        // n = 2: each polynomial is one complex value (re, im); the leaves are
        // D00 = g00 and D11 = g11 - |g01|^2 / g00.
        const double inv = 1.0 / g00[0];
        const double gr = g01[0], gi = g01[1];
        const double lr = gr * inv, li = -gi * inv;  // L10 = adj(g01) / g00
        const double d11 = g11[0] - (gr * gr + gi * gi) * inv;
        const double is1 = leaf_isigma(c, d11);
        const double z1r = sampler_z(c.src, t1[0], is1, c.sigma_min);
        const double z1i = sampler_z(c.src, t1[1], is1, c.sigma_min);
        const double ar = t1[0] - z1r, ai = t1[1] - z1i;
        const double ur = t0[0] + (ar * lr - ai * li);
        const double ui = t0[1] + (ar * li + ai * lr);
        const double is0 = leaf_isigma(c, g00[0]);
        t0[0] = sampler_z(c.src, ur, is0, c.sigma_min);
        t0[1] = sampler_z(c.src, ui, is0, c.sigma_min);
        t1[0] = z1r;
        t1[1] = z1i;
        return;
    }
    const size_t n = size_t{1} << logn, hn = n >> 1, qn = hn >> 1;
    // LDL*: L10 = adj(g01) / g00 (written over g01), D11 = g11 - |g01|^2 / g00.
    double *d11 = own_g11 ? g11 : tmp;
    for (size_t j = 0; j < hn; j++) {
        const double gr = g01[j], gi = g01[j + hn];
        const double inv = 1.0 / g00[j];
        d11[j] = g11[j] - (gr * gr + gi * gi) * inv;
        g01[j] = gr * inv;
        g01[j + hn] = -gi * inv;
    }
    const double *l10 = g01;
    // z1 (n doubles) later takes the place of d11 (when in tmp), a0 and a1.
    double *a0 = own_g11 ? tmp : tmp + hn, *a1 = a0 + qn, *u0 = own_g11 ? tmp + n : a1 + hn, *u1 = u0 + hn,
           *sub = u1 + hn;

    // Right child: Gram matrix [[d0, d1], [adj(d1), d0]] from split(D11), target split(t1).
    split_fft_selfadj(a0, a1, d11, logn);
    split_fft(u0, u1, t1, logn);
    rec(c, u0, u1, a0, a1, a0, logn - 1, sub, false);
    double *z1 = tmp;  // d11, a0, a1 are no longer needed
    merge_fft(z1, u0, u1, logn);

    // t0' = t0 + (t1 - z1) L10
    for (size_t j = 0; j < hn; j++) {
        const double ar = t1[j] - z1[j], ai = t1[j + hn] - z1[j + hn];
        const double lr = l10[j], li = l10[j + hn];
        t0[j] += ar * lr - ai * li;
        t0[j + hn] += ar * li + ai * lr;
    }
    std::memcpy(t1, z1, n * sizeof(double));

    // Left child: from split(D00), target split(t0').
    split_fft_selfadj(a0, a1, g00, logn);
    split_fft(u0, u1, t0, logn);
    rec(c, u0, u1, a0, a1, a0, logn - 1, sub, false);
    merge_fft(t0, u0, u1, logn);
}

}  // namespace

int ff_sampling(ByteSource &src, const LeafParams &lp, double *t0, double *t1, const double *g00, double *g01,
                double *g11, unsigned logn, double *tmp) {
    Ctx c{src, lp.inv_sigma, lp.sigma_min, 1.0 / SIGMA_MAX, 1.0 / lp.sigma_min, 0};
    rec(c, t0, t1, g00, g01, g11, logn, tmp, true);
    KV_PUBLIC(&c.bad, sizeof c.bad);  // whether the key is a usable basis at all
    return -static_cast<int>(c.bad != 0);
}

}  // namespace kv::falcon
