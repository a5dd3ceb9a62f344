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
// Values per group: the fewest whose bits fill whole bytes (at most 8, at
// most 128 bits), so all shifts inside a group are compile-time constants.
template <int BITS>
inline constexpr int GROUP = BITS % 8 == 0 ? 1 : BITS % 4 == 0 ? 2 : BITS % 2 == 0 ? 4 : 8;

// Packs 256 values of BITS bits each (value(i) must fit) into 32 * BITS bytes.
template <int BITS, class F>
inline void pack_bits(uint8_t *out, F value) {
    constexpr int G = GROUP<BITS>, BYTES = G * BITS / 8;
    static_assert(G * BITS <= 128);
    for (int g = 0; g < N / G; g++, out += BYTES) {
        uint64_t lo = 0, hi = 0;
        for (int i = 0; i < G; i++) {
            const uint64_t v = value(G * g + i);
            const int o = i * BITS;
            if (o >= 64) {
                hi |= v << (o - 64);
            } else {
                lo |= v << o;
                if (o + BITS > 64) hi |= v >> (64 - o);
            }
        }
        for (int j = 0; j < BYTES; j++) out[j] = static_cast<uint8_t>(j < 8 ? lo >> (8 * j) : hi >> (8 * (j - 8)));
    }
}

// Calls store(i, v) with the 256 BITS-bit values of 32 * BITS bytes.
template <int BITS, class F>
inline void unpack_bits(const uint8_t *in, F store) {
    constexpr int G = GROUP<BITS>, BYTES = G * BITS / 8;
    constexpr uint64_t MASK = (uint64_t{1} << BITS) - 1;
    for (int g = 0; g < N / G; g++, in += BYTES) {
        uint64_t lo = 0, hi = 0;
        for (int j = 0; j < BYTES; j++) {
            if (j < 8) lo |= uint64_t{in[j]} << (8 * j);
            else hi |= uint64_t{in[j]} << (8 * (j - 8));
        }
        for (int i = 0; i < G; i++) {
            const int o = i * BITS;
            uint64_t v;
            if (o >= 64) v = hi >> (o - 64);
            else if (o + BITS > 64) v = (lo >> o) | (hi << (64 - o));
            else v = lo >> o;
            store(G * g + i, static_cast<uint32_t>(v & MASK));
        }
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
[[nodiscard]] inline bool unpack_hints(Poly h[K], const uint8_t in[OMEGA + K]) {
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
