// Falcon's FFT and inverse FFT compiled for AVX2 (twins of fft_portable and
// ifft_portable, components/falcon/native/x86_64/kernels.h): the bodies of
// components/falcon/fft_body.h, the same IEEE-754 operations in the same
// order, vectorised by the compiler over wider registers.
#include "components/falcon/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include "components/falcon/fft_body.h"

namespace kv::falcon {

KV_TARGET_AVX2 void fft_avx2(double *f, unsigned logn) { fft_body(f, logn); }

KV_TARGET_AVX2 void ifft_avx2(double *f, unsigned logn) { ifft_body(f, logn); }

}  // namespace kv::falcon
#endif
