// The bodies of Falcon's FFT and inverse FFT (Falcon specification v1.2,
// Algorithms 1 and 2 over the whole tree, section 4.2.1), written once and
// compiled twice: as the portable twins (fft.cpp) and as the AVX2 twins
// (native/x86_64/fft_avx2.cpp), where the compiler vectorises the same loops
// for wider registers. Both perform the same IEEE-754 operations in the same
// order (no contraction into fused multiply-add), so the results are
// identical. Each includer gets its own internal copy (internal linkage,
// always inlined), so each twin really is compiled for its instruction set.
#pragma once
#include <cstddef>

#include "common/cpu.h"
#include "components/falcon/fft.h"

namespace kv::falcon {
namespace {

// The first split, modulo x^(n/2) - i and its conjugate, is free: a_k =
// f_k + i f_(k+n/2) is already in place. Then node m+i of each level maps
// (a_lo, a_hi) to (a_lo + s a_hi, a_lo - s a_hi).
KV_ALWAYS_INLINE void fft_body(double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    size_t t = hn;
    for (size_t m = 1; m < hn; m <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0; i < m; i++) {
            const double sre = FFT_ROOTS[m + i].re, sim = FFT_ROOTS[m + i].im;
            const size_t j1 = i * t;
            double *re = f + j1, *im = f + j1 + hn;
            for (size_t j = 0; j < ht; j++) {
                double xr = re[j], xi = im[j];
                double yr = re[j + ht] * sre - im[j + ht] * sim;
                double yi = re[j + ht] * sim + im[j + ht] * sre;
                re[j] = xr + yr;
                im[j] = xi + yi;
                re[j + ht] = xr - yr;
                im[j + ht] = xi - yi;
            }
        }
        t = ht;
    }
}

// Each level maps (x, y) to (x + y, (x - y) conj(s)) = 2 (a_lo, a_hi); the
// factors of 2 are removed at the end (an exact scaling by a power of two).
KV_ALWAYS_INLINE void ifft_body(double *f, unsigned logn) {
    const size_t hn = size_t{1} << logn >> 1;
    size_t t = 2;
    for (size_t m = hn >> 1; m >= 1; m >>= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0; i < m; i++) {
            const double sre = FFT_ROOTS[m + i].re, sim = -FFT_ROOTS[m + i].im;
            const size_t j1 = i * t;
            double *re = f + j1, *im = f + j1 + hn;
            for (size_t j = 0; j < ht; j++) {
                double xr = re[j], xi = im[j];
                double yr = re[j + ht], yi = im[j + ht];
                re[j] = xr + yr;
                im[j] = xi + yi;
                double dr = xr - yr, di = xi - yi;
                re[j + ht] = dr * sre - di * sim;
                im[j + ht] = dr * sim + di * sre;
            }
        }
        t <<= 1;
    }
    if (hn > 1) {
        const double scale = 1.0 / static_cast<double>(hn);
        const size_t n = hn << 1;
        for (size_t j = 0; j < n; j++) f[j] *= scale;
    }
}

}  // namespace
}  // namespace kv::falcon
