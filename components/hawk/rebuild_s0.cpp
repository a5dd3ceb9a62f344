// RebuildS0 (HAWK document, verification): fixed-point FFTs of w1, q00 and
// q01, a slot-wise quotient q01 w1 / q00 with its range tests, the inverse
// FFT and the rounding of h0/2 + quotient/2 with 32-bit wrap-around.
#include "components/hawk/rebuild_s0.h"

#include "components/hawk/fxfft.h"

namespace kv::hawk {
namespace {

inline int32_t shl32(int32_t v, unsigned s) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << s);
}

// sign(x) * floor(|x| / D) reduced to int32; false when |x| >> 32 >= D.
[[nodiscard]] inline bool fx_div(uint64_t x, uint32_t D, int32_t *out) {
    const bool neg = (x >> 63) != 0;
    const uint64_t ax = neg ? 0 - x : x;
    if ((ax >> 32) >= D) return false;
    const uint32_t q = static_cast<uint32_t>(ax / D);
    *out = static_cast<int32_t>(neg ? 0u - q : q);
    return true;
}

}  // namespace

bool rebuild_s0(const Params &P, const int16_t *q00, const int16_t *q01, const int16_t *w1, const uint64_t *h0,
                int32_t *w0, int32_t *tmp) {
    const unsigned logn = P.logn;
    const size_t n = P.n, hn = n / 2;
    int32_t *ft1 = tmp, *fq00 = tmp + n, *fq01 = tmp + 2 * n;
    for (size_t i = 0; i < n; i++) ft1[i] = shl32(w1[i], P.sh_t1);
    fx_fft(ft1, logn);
    fq00[0] = 0;
    fq00[hn] = 0;
    for (size_t i = 1; i < hn; i++) {
        fq00[i] = shl32(q00[i], P.sh_q00);
        fq00[n - i] = static_cast<int32_t>(0u - static_cast<uint32_t>(fq00[i]));
    }
    fx_fft(fq00, logn);
    for (size_t i = 0; i < n; i++) fq01[i] = shl32(q01[i], P.sh_q01);
    fx_fft(fq01, logn);
    const int32_t cst = shl32(q00[0], P.sh_q00 - (logn - 1));
    // Slot-wise Y = q01 w1 / q00, written over ft1.
    for (size_t u = 0; u < hn; u++) {
        const int32_t ar = fq01[u], ai = fq01[u + hn], br = ft1[u], bi = ft1[u + hn];
        const uint64_t xr = fx_mul(ar, br) - fx_mul(ai, bi);
        const uint64_t xi = fx_mul(ar, bi) + fx_mul(ai, br);
        const uint32_t D = static_cast<uint32_t>(cst) + static_cast<uint32_t>(fq00[u]);
        if (D < 1 || D > (1u << 30) - 1) return false;
        if (!fx_div(xr, D, &ft1[u]) || !fx_div(xi, D, &ft1[u + hn])) return false;
    }
    fx_ifft(ft1, logn);
    const int32_t lim = int32_t{1} << P.high_s0;
    for (size_t i = 0; i < n; i++) {
        const int32_t hb = static_cast<int32_t>((h0[i >> 6] >> (i & 63)) & 1u);
        const int32_t W = static_cast<int32_t>(static_cast<uint32_t>(shl32(hb, P.sh_s0)) + static_cast<uint32_t>(ft1[i]));
        const int32_t s0 = static_cast<int32_t>(static_cast<uint32_t>(W) + (1u << P.sh_s0)) >> (P.sh_s0 + 1);
        if (s0 < -lim || s0 >= lim) return false;
        w0[i] = hb - 2 * s0;
    }
    return true;
}

}  // namespace kv::hawk
