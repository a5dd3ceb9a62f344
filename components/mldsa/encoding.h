// Bit packing for ML-DSA (FIPS 204 section 7.1, Algorithms 16-21):
// SimpleBitPack / BitPack and their inverses, little-endian bit order
// (BitsToBytes, Algorithm 12), and HintBitPack / HintBitUnpack.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/mldsa/params.h"
#include "components/mldsa/poly.h"

namespace kv::mldsa {

namespace detail {
// Packs 256 values of BITS bits each (value(i) must fit) into 32 * BITS bytes.
template <int BITS, class F>
inline void pack_bits(uint8_t *out, F value) {
    uint64_t acc = 0;
    int n = 0;
    for (int i = 0; i < N; i++) {
        acc |= static_cast<uint64_t>(value(i)) << n;
        n += BITS;
        while (n >= 8) {
            *out++ = static_cast<uint8_t>(acc);
            acc >>= 8;
            n -= 8;
        }
    }
}
// Calls store(i, v) with the 256 BITS-bit values of 32 * BITS bytes.
template <int BITS, class F>
inline void unpack_bits(const uint8_t *in, F store) {
    constexpr uint64_t MASK = (uint64_t{1} << BITS) - 1;
    uint64_t acc = 0;
    int n = 0;
    for (int i = 0; i < N; i++) {
        while (n < BITS) {
            acc |= static_cast<uint64_t>(*in++) << n;
            n += 8;
        }
        store(i, static_cast<uint32_t>(acc & MASK));
        acc >>= BITS;
        n -= BITS;
    }
}
}  // namespace detail

// SimpleBitPack: coefficients in [0, 2^BITS) as they are.
template <int BITS>
inline void pack_simple(uint8_t *out, const int32_t w[N]) {
    detail::pack_bits<BITS>(out, [w](int i) { return static_cast<uint32_t>(w[i]); });
}
template <int BITS>
inline void unpack_simple(int32_t w[N], const uint8_t *in) {
    detail::unpack_bits<BITS>(in, [w](int i, uint32_t v) { w[i] = static_cast<int32_t>(v); });
}

// BitPack(w, a, B): coefficients in [B - 2^BITS + 1, B] stored as B - w.
template <int BITS, int32_t B>
inline void pack_offset(uint8_t *out, const int32_t w[N]) {
    detail::pack_bits<BITS>(out, [w](int i) { return static_cast<uint32_t>(B - w[i]); });
}
// BitUnpack(v, a, B): every BITS-bit value v gives B - v (no range check;
// decoding is total).
template <int BITS, int32_t B>
inline void unpack_offset(int32_t w[N], const uint8_t *in) {
    detail::unpack_bits<BITS>(in, [w](int i, uint32_t v) { w[i] = B - static_cast<int32_t>(v); });
}

// HintBitPack (Algorithm 20) of k polynomials h[i] with values 0/1
// and at most omega ones in all: omega + k bytes. Public data only.
template <int K, int OMEGA>
inline void pack_hints(uint8_t out[OMEGA + K], const Poly h[K]) {
    for (int i = 0; i < OMEGA + K; i++) out[i] = 0;
    int index = 0;
    for (int i = 0; i < K; i++) {
        for (int j = 0; j < N; j++)
            if (h[i].c[j] != 0) out[index++] = static_cast<uint8_t>(j);
        out[OMEGA + i] = static_cast<uint8_t>(index);
    }
}

// HintBitUnpack (Algorithm 21): fills h[0..k) with 0/1 and returns true,
// or returns false when the encoding is malformed: a running count below
// the previous one or above omega, positions of one polynomial not strictly
// increasing, or a non-zero position byte after the last count.
template <int K, int OMEGA>
inline bool unpack_hints(Poly h[K], const uint8_t in[OMEGA + K]) {
    int index = 0;
    for (int i = 0; i < K; i++) {
        for (int j = 0; j < N; j++) h[i].c[j] = 0;
        const int end = in[OMEGA + i];
        if (end < index || end > OMEGA) return false;
        const int first = index;
        while (index < end) {
            if (index > first && in[index - 1] >= in[index]) return false;
            h[i].c[in[index]] = 1;
            index++;
        }
    }
    for (int i = index; i < OMEGA; i++)
        if (in[i] != 0) return false;
    return true;
}

}  // namespace kv::mldsa
