// Fixed-point FFT and inverse FFT of HAWK verification, as the HAWK document
// defines them (each butterfly halves, products kept exact on 64 bits).
#include "components/hawk/fxfft.h"

#include "common/cpu.h"
#include "components/hawk/native/x86_64/kernels.h"

namespace kv::hawk {

// Takes a real polynomial through a fixed-point complex FFT and back, in place, with real parts in
// the first half of the array and imaginary parts in the second. The forward transform splits
// blocks from large to small; the inverse merges them in reverse order with conjugated twiddles,
// so it needs the slot order the forward one leaves. The entry points pick a kernel on each call,
// and logn must be at least 1.
void fx_fft_portable(int32_t *a, unsigned logn) {
    const size_t hn = size_t{1} << (logn - 1);
    int32_t *re = a, *im = a + hn;
    size_t t = hn;
    // Starts at 1 because reading coefficient j + n/2 as the imaginary part of slot j already does
    // the first split.
    for (unsigned lm = 1; lm < logn; lm++) {
        const size_t m = size_t{1} << lm, ht = t >> 1;
        size_t j0 = 0;
        for (size_t i = 0; i < m / 2; i++) {
            const int32_t sr = FX32_GM[i + m].re, si = FX32_GM[i + m].im;
            for (size_t j = j0; j < j0 + ht; j++) {
                const int32_t x1r = re[j], x1i = im[j], x2r = re[j + ht], x2i = im[j + ht];
                const uint64_t tr = fx_mul(x2r, sr) - fx_mul(x2i, si);
                const uint64_t ti = fx_mul(x2r, si) + fx_mul(x2i, sr);
                // Puts x1 on the scale of the products, so the high word halves the result: x1r =
                // 6 with tr = 0 gives 6 * 2^31 / 2^32 = 3.
                const uint64_t b1r = static_cast<uint64_t>(static_cast<int64_t>(x1r)) << 31;
                const uint64_t b1i = static_cast<uint64_t>(static_cast<int64_t>(x1i)) << 31;
                re[j] = fx_hi32(b1r + tr);
                im[j] = fx_hi32(b1i + ti);
                re[j + ht] = fx_hi32(b1r - tr);
                im[j + ht] = fx_hi32(b1i - ti);
            }
            j0 += t;
        }
        t = ht;
    }
}

void fx_ifft_portable(int32_t *a, unsigned logn) {
    const size_t hn = size_t{1} << (logn - 1);
    int32_t *re = a, *im = a + hn;
    size_t ht = 1;
    for (unsigned lm = logn - 1; lm >= 1; lm--) {
        const size_t m = size_t{1} << lm, t = 2 * ht;
        size_t j0 = 0;
        for (size_t i = 0; i < m / 2; i++) {
            const int32_t sr = FX32_GM[i + m].re;
            const int32_t si = static_cast<int32_t>(0u - static_cast<uint32_t>(FX32_GM[i + m].im));
            for (size_t j = j0; j < j0 + ht; j++) {
                const int32_t x1r = re[j], x1i = im[j], x2r = re[j + ht], x2i = im[j + ht];
                // The sum wraps modulo 2^32 before the shift, so it must fit in int32 for the
                // halving to hold.
                re[j] = static_cast<int32_t>(static_cast<uint32_t>(x1r) + static_cast<uint32_t>(x2r)) >> 1;
                im[j] = static_cast<int32_t>(static_cast<uint32_t>(x1i) + static_cast<uint32_t>(x2i)) >> 1;
                // Left unhalved: the high word taken after the twiddle product halves it.
                const int32_t ur = static_cast<int32_t>(static_cast<uint32_t>(x1r) - static_cast<uint32_t>(x2r));
                const int32_t ui = static_cast<int32_t>(static_cast<uint32_t>(x1i) - static_cast<uint32_t>(x2i));
                re[j + ht] = fx_hi32(fx_mul(ur, sr) - fx_mul(ui, si));
                im[j + ht] = fx_hi32(fx_mul(ur, si) + fx_mul(ui, sr));
            }
            j0 += t;
        }
        ht = t;
    }
}

// The AVX2 transforms work on two registers (16 slots) at a time.
void fx_fft(int32_t *a, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    if (logn >= 5 && cpu::use_avx2()) return fx_fft_avx2(a, logn);
#endif
    fx_fft_portable(a, logn);
}

void fx_ifft(int32_t *a, unsigned logn) {
#if KV_HAVE_AVX2_KERNELS
    // logn = 5 gives 2^4 = 16 slots, the smallest size that fills both registers.
    if (logn >= 5 && cpu::use_avx2()) return fx_ifft_avx2(a, logn);
#endif
    fx_ifft_portable(a, logn);
}

}  // namespace kv::hawk
