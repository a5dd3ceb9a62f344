// Constant-time helpers built on a value barrier. Masks are all-ones (true)
// or all-zeros (false); nothing here branches on its arguments.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/config.h"

namespace kv::ct {

#if !KV_HAVE_GNU_ASM
// Always zero, but volatile: the optimiser must read it and cannot know it.
inline const volatile uint64_t barrier_zero = 0;
#endif

// Hides a value from the optimiser so that mask arithmetic is not turned
// back into branches. Compilers without GNU inline assembly (MSVC; also forced
// with KV_NO_GNU_ASM, which the tests use to exercise it) get the value
// combined with a volatile read instead.
template <class T>
inline T barrier(T x) {
#if KV_HAVE_GNU_ASM
    __asm__ volatile("" : "+r"(x));
    return x;
#else
    return static_cast<T>(x ^ static_cast<T>(barrier_zero));
#endif
}

inline uint32_t mask_nonzero32(uint32_t x) { x = barrier(x); return static_cast<uint32_t>(-static_cast<int32_t>((x | (0u - x)) >> 31)); }
inline uint32_t mask_zero32(uint32_t x) { return ~mask_nonzero32(x); }
inline uint32_t mask_eq32(uint32_t a, uint32_t b) { return mask_zero32(a ^ b); }
// a < b for unsigned 32-bit values.
inline uint32_t mask_lt32(uint32_t a, uint32_t b) {
    uint64_t d = static_cast<uint64_t>(barrier(a)) - static_cast<uint64_t>(b);
    return static_cast<uint32_t>(-static_cast<int32_t>(static_cast<uint32_t>(d >> 63)));
}
inline uint64_t mask_nonzero64(uint64_t x) { x = barrier(x); return 0 - ((x | (0 - x)) >> 63); }
inline uint32_t select32(uint32_t mask, uint32_t a, uint32_t b) { return b ^ (mask & (a ^ b)); }
inline uint64_t select64(uint64_t mask, uint64_t a, uint64_t b) { return b ^ (mask & (a ^ b)); }

// 0 when a[0..n) == b[0..n), -1 otherwise; reads every byte.
[[nodiscard]] inline int memcmp_ct(const uint8_t *a, const uint8_t *b, size_t n) {
    uint32_t d = 0;
    for (size_t i = 0; i < n; i++) d |= static_cast<uint32_t>(a[i] ^ b[i]);
    return static_cast<int>(mask_nonzero32(barrier(d)));
}

// dst <- src where mask is all-ones, unchanged where it is zero.
inline void cmov(uint8_t *dst, const uint8_t *src, size_t n, uint8_t mask) {
    mask = barrier(mask);
    for (size_t i = 0; i < n; i++) dst[i] ^= mask & (dst[i] ^ src[i]);
}

}  // namespace kv::ct
