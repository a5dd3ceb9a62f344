// The x86-64 kernel of SHA-512: the compression function with the message
// schedule in AVX2 registers and the rounds in BMI2 scalar code
// (compress_avx2.cpp). Twin of compress_portable (components/sha2/compress.h),
// with identical results; callers reach it only through compress(), when
// cpu::use_avx2() holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cpu.h"

namespace kv::sha2 {

#if KV_HAVE_AVX2_KERNELS
// Twin of compress_portable. Bounds: any chaining value h[8], any number of
// blocks (nblocks = 0 leaves h alone); in holds 128 nblocks bytes, no
// alignment assumed. Its stack temporaries are wiped before it returns.
void compress_avx2(uint64_t h[8], const uint8_t *in, size_t nblocks);
// The same in intrinsics only, which compress_avx2 uses for an odd last block
// and, under compilers without GNU inline assembly, for everything (its
// twin test runs it on every path). Same bounds.
void compress_avx2_intrinsics(uint64_t h[8], const uint8_t *in, size_t nblocks);
#endif

}  // namespace kv::sha2
