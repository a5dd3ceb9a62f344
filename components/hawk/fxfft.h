// The 32-bit fixed-point FFT of HAWK verification (HAWK document, "RebuildS0"):
// a real polynomial of n = 2^logn int32 coefficients becomes n/2 complex
// slots (re[u], im[u]) equal to its values at the roots, scaled by
// 2^-(logn-1); the inverse returns the coefficients. Every operation is the
// document's integer recipe, so results match bit for bit.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

struct FxTwiddle {
    int32_t re, im;
};
extern const FxTwiddle FX32_GM[1024];

// a[0..n): coefficients in, slots out (re in a[0..n/2), im in a[n/2..n)).
// Chooses the AVX2 twin (native/x86_64/kernels.h) for logn >= 5 where the
// processor has it, the portable twin otherwise (identical results).
void fx_fft(int32_t *a, unsigned logn);
// Slots in (same layout), coefficients out.
void fx_ifft(int32_t *a, unsigned logn);

// floor(x / 2^32) reduced to int32, for a 64-bit two's complement x.
inline int32_t fx_hi32(uint64_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x >> 32)); }
// The exact 64-bit product of two int32 values, as a two's complement word.
inline uint64_t fx_mul(int32_t a, int32_t b) {
    return static_cast<uint64_t>(static_cast<int64_t>(a) * static_cast<int64_t>(b));
}

}  // namespace kv::hawk
