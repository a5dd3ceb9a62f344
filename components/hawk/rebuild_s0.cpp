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

}  // namespace

bool s0_divisors(const Params &P, const int16_t *q00, int32_t *work, uint32_t *D) {
    const unsigned logn = P.logn;
    const size_t n = P.n, hn = n / 2;
    work[0] = 0;
    work[hn] = 0;
    for (size_t i = 1; i < hn; i++) {
        work[i] = shl32(q00[i], P.sh_q00);
        work[n - i] = static_cast<int32_t>(0u - static_cast<uint32_t>(work[i]));
    }
    fx_fft(work, logn);
    const uint32_t cst = static_cast<uint32_t>(shl32(q00[0], P.sh_q00 - (logn - 1)));
    bool ok = true;
    for (size_t u = 0; u < hn; u++) {
        D[u] = cst + static_cast<uint32_t>(work[u]);
        ok &= D[u] >= 1 && D[u] <= (1u << 30) - 1;
    }
    return ok;
}

bool rebuild_s0(const Params &P, const uint32_t *D, const int32_t *fq01, int32_t *ft1, const uint8_t *h0,
                int16_t *s0) {
    const unsigned logn = P.logn;
    const size_t n = P.n, hn = n / 2;
    // Slot-wise Y = q01 w1 / q00, written over ft1.
    for (size_t u = 0; u < hn; u++) {
        const int32_t ar = fq01[u], ai = fq01[u + hn], br = ft1[u], bi = ft1[u + hn];
        const uint64_t xr = fx_mul(ar, br) - fx_mul(ai, bi);
        const uint64_t xi = fx_mul(ar, bi) + fx_mul(ai, br);
        const double inv = 1.0 / static_cast<double>(D[u]);
        if (!fx_quotient(xr, D[u], inv, &ft1[u]) || !fx_quotient(xi, D[u], inv, &ft1[u + hn])) return false;
    }
    fx_ifft(ft1, logn);
    const int32_t lim = int32_t{1} << P.high_s0;
    for (size_t i = 0; i < n; i++) {
        const int32_t hb = (h0[i >> 3] >> (i & 7)) & 1;
        const int32_t W = static_cast<int32_t>(static_cast<uint32_t>(shl32(hb, P.sh_s0)) + static_cast<uint32_t>(ft1[i]));
        const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(W) + (1u << P.sh_s0)) >> (P.sh_s0 + 1);
        if (s < -lim || s >= lim) return false;
        s0[i] = static_cast<int16_t>(s);
    }
    return true;
}

}  // namespace kv::hawk
