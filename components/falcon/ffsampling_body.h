// The body of ffSampling with LDL* on the fly (Falcon specification v1.2,
// Algorithms 8, 9 and 11), written once and compiled twice: as the portable
// twin (ffsampling.cpp) and as the AVX2 twin
// (native/x86_64/ffsampling_avx2.cpp), where the compiler vectorises the
// same loops (LDL*, splitfft, mergefft, the target update) for wider
// registers and SamplerZ's body is inlined into the leaves. Same IEEE-754
// operations in the same order (no contraction into fused multiply-add),
// same bytes read: identical results. The includer defines KV_FFS_TARGET
// (the target attribute of its twin, or nothing) and includes this once.
#pragma once
#include <cmath>
#include <cstring>

#include "common/config.h"
#include "common/ctgrind.h"
#include "components/falcon/ffsampling.h"
#include "components/falcon/fft_body.h"
#include "components/falcon/params.h"

namespace kv::falcon {
namespace {

struct FfsCtx {
    ByteSource &src;
    double inv_sigma, sigma_min, isig_lo, isig_hi;
    uint32_t bad;
};

// 1/sigma' = sqrt(d) / sigma for a leaf value d; out-of-range values (and NaN)
// are flagged and clamped, without branches.
KV_ALWAYS_INLINE double leaf_isigma(FfsCtx &c, double d) {
    double is = std::sqrt(d) * c.inv_sigma;
    c.bad |= static_cast<uint32_t>(!((is >= c.isig_lo) & (is <= c.isig_hi)));
    is = is > c.isig_lo ? is : c.isig_lo;
    is = is < c.isig_hi ? is : c.isig_hi;
    return is;
}

// A leaf pair, n = 2: each polynomial is one complex value (re, im); the
// leaves are D00 = g00 and D11 = g11 - |g01|^2 / g00. sz(src, mu, isigma,
// sigma_min) is the SamplerZ of this twin.
template <class Sz>
KV_FFS_TARGET KV_NOINLINE void ffs_leaf(FfsCtx &c, double *t0, double *t1, const double *g00, const double *g01,
                               const double *g11, Sz sz) {
    const double inv = 1.0 / g00[0];
    const double gr = g01[0], gi = g01[1];
    const double lr = gr * inv, li = -gi * inv;  // L10 = adj(g01) / g00
    const double d11 = g11[0] - (gr * gr + gi * gi) * inv;
    const double is1 = leaf_isigma(c, d11);
    const double z1r = sz(c.src, t1[0], is1, c.sigma_min);
    const double z1i = sz(c.src, t1[1], is1, c.sigma_min);
    const double ar = t1[0] - z1r, ai = t1[1] - z1i;
    const double ur = t0[0] + (ar * lr - ai * li);
    const double ui = t0[1] + (ar * li + ai * lr);
    const double is0 = leaf_isigma(c, g00[0]);
    t0[0] = sz(c.src, ur, is0, c.sigma_min);
    t0[1] = sz(c.src, ui, is0, c.sigma_min);
    t1[0] = z1r;
    t1[1] = z1i;
}

// The loops of a node, each a function of its own: they are what the
// compiler vectorises, and their frames (realigned for wide registers where
// they spill) then stay out of the recursion's frames.

// LDL*: L10 = adj(g01) / g00 (written over g01), D11 = g11 - |g01|^2 / g00.
KV_FFS_TARGET KV_NOINLINE void ffs_ldl(double *d11, double *g01, const double *g00, const double *g11, size_t hn) {
    for (size_t j = 0; j < hn; j++) {
        const double gr = g01[j], gi = g01[j + hn];
        const double inv = 1.0 / g00[j];
        d11[j] = g11[j] - (gr * gr + gi * gi) * inv;
        g01[j] = gr * inv;
        g01[j + hn] = -gi * inv;
    }
}

// A child's Gram matrix (a0, a1) from the self-adjoint d and its target
// (u0, u1) from t.
KV_FFS_TARGET KV_NOINLINE void ffs_split(double *a0, double *a1, const double *d, double *u0, double *u1,
                                         const double *t, unsigned logn) {
    split_fft_selfadj_body(a0, a1, d, logn);
    split_fft_body(u0, u1, t, logn);
}

// z1 = merge(u0, u1); t0 += (t1 - z1) L10; t1 = z1.
KV_FFS_TARGET KV_NOINLINE void ffs_merge_update(double *z1, const double *u0, const double *u1, double *t0,
                                                double *t1, const double *l10, unsigned logn) {
    const size_t n = size_t{1} << logn, hn = n >> 1;
    merge_fft_body(z1, u0, u1, logn);
    for (size_t j = 0; j < hn; j++) {
        const double ar = t1[j] - z1[j], ai = t1[j + hn] - z1[j + hn];
        const double lr = l10[j], li = l10[j + hn];
        t0[j] += ar * lr - ai * li;
        t0[j + hn] += ar * li + ai * lr;
    }
    std::memcpy(t1, z1, n * sizeof(double));
}

KV_FFS_TARGET KV_NOINLINE void ffs_merge(double *t0, const double *u0, const double *u1, unsigned logn) {
    merge_fft_body(t0, u0, u1, logn);
}

// own_g11: g11 is this node's alone (the root), so D11 is written over it;
// below the root g11 is the same array as g00 and D11 goes to tmp.
template <class Sz>
KV_FFS_TARGET void ffs_rec(FfsCtx &c, double *t0, double *t1, const double *g00, double *g01, double *g11,
                           unsigned logn, double *tmp, bool own_g11, Sz sz) {
    if (logn == 1) {
        ffs_leaf(c, t0, t1, g00, g01, g11, sz);
        return;
    }
    const size_t n = size_t{1} << logn, hn = n >> 1, qn = hn >> 1;
    double *d11 = own_g11 ? g11 : tmp;
    ffs_ldl(d11, g01, g00, g11, hn);
    const double *l10 = g01;
    // z1 (n doubles) later takes the place of d11 (when in tmp), a0 and a1.
    double *a0 = own_g11 ? tmp : tmp + hn, *a1 = a0 + qn, *u0 = own_g11 ? tmp + n : a1 + hn, *u1 = u0 + hn,
           *sub = u1 + hn;

    // Right child: Gram matrix [[d0, d1], [adj(d1), d0]] from split(D11), target split(t1).
    ffs_split(a0, a1, d11, u0, u1, t1, logn);
    ffs_rec(c, u0, u1, a0, a1, a0, logn - 1, sub, false, sz);
    // z1 over d11, a0, a1 (no longer needed); t0' = t0 + (t1 - z1) L10
    ffs_merge_update(tmp, u0, u1, t0, t1, l10, logn);

    // Left child: from split(D00), target split(t0').
    ffs_split(a0, a1, g00, u0, u1, t0, logn);
    ffs_rec(c, u0, u1, a0, a1, a0, logn - 1, sub, false, sz);
    ffs_merge(t0, u0, u1, logn);
}

template <class Sz>
KV_FFS_TARGET KV_ALWAYS_INLINE int ff_sampling_body(ByteSource &src, const LeafParams &lp, double *t0, double *t1,
                                                   const double *g00, double *g01, double *g11, unsigned logn,
                                                   double *tmp, Sz sz) {
    FfsCtx c{src, lp.inv_sigma, lp.sigma_min, 1.0 / SIGMA_MAX, 1.0 / lp.sigma_min, 0};
    ffs_rec(c, t0, t1, g00, g01, g11, logn, tmp, true, sz);
    KV_PUBLIC(&c.bad, sizeof c.bad);  // whether the key is a usable basis at all
    return -static_cast<int>(c.bad != 0);
}

}  // namespace
}  // namespace kv::falcon
