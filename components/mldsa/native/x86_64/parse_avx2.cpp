// The AVX2 coefficient parsers of ML-DSA, twins of parse.cpp (same
// contracts, bit-identical results). Rejection parsing takes eight
// candidates per step: they are spread to the lanes of a register, compared
// with their bound, and the accepted ones are moved to the front with one
// lane permutation chosen by the 8-bit acceptance mask (kCompact), then
// stored together. The step runs while eight more coefficients fit in c;
// the last few are parsed by the portable code, which picks up at the same
// byte, so the result is the portable one.
#include "components/mldsa/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <array>

#include "common/ctgrind.h"
#include "components/mldsa/parse.h"

namespace kv::mldsa {
namespace {

// kCompact[m]: the indices of the set bits of m in increasing order, one per
// byte from the lowest, the unused bytes zero.
constexpr std::array<uint64_t, 256> make_compact() {
    std::array<uint64_t, 256> t{};
    for (unsigned m = 0; m < 256; m++) {
        uint64_t v = 0;
        int n = 0;
        for (unsigned i = 0; i < 8; i++)
            if (m >> i & 1) v |= uint64_t{i} << (8 * n++);
        t[m] = v;
    }
    return t;
}
alignas(64) constexpr std::array<uint64_t, 256> kCompact = make_compact();

// kCount[m]: the number of set bits of m.
constexpr std::array<uint8_t, 256> make_count() {
    std::array<uint8_t, 256> t{};
    for (unsigned m = 0; m < 256; m++)
        for (unsigned i = 0; i < 8; i++) t[m] = static_cast<uint8_t>(t[m] + (m >> i & 1));
    return t;
}
constexpr std::array<uint8_t, 256> kCount = make_count();

// Stores the lanes of v selected by mask m (bit i: lane i) at out, in order;
// returns how many. Eight lanes are written whatever m is.
KV_TARGET_AVX2 inline int compact_store(int32_t *out, __m256i v, unsigned m) {
    const __m256i perm = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kCompact[m])));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_permutevar8x32_epi32(v, perm));
    return kCount[m];
}

KV_TARGET_AVX2 inline __m128i load16(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }

// The byte shuffles of unpack_t1_avx2: value i of a group (lane i)
// takes bytes 10i/8 and 10i/8 + 1 of the window, which starts at the group
// ([0]) or 6 bytes before it ([1]).
constexpr std::array<std::array<int8_t, 32>, 2> make_t1_spread() {
    std::array<std::array<int8_t, 32>, 2> t{};
    for (int back = 0; back < 2; back++)
        for (int i = 0; i < 8; i++)
            for (int k = 0; k < 4; k++)
                t[static_cast<size_t>(back)][static_cast<size_t>(4 * i + k)] =
                    static_cast<int8_t>(k < 2 ? 10 * i / 8 + k + 6 * back : -1);
    return t;
}
alignas(32) constexpr std::array<std::array<int8_t, 32>, 2> kT1Spread = make_t1_spread();

}  // namespace

KV_TARGET_AVX2 int rej_uniform_avx2(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
    // Candidates 0-3 from bytes 0-11 (low half), 4-7 from bytes 12-23, which
    // the high half holds at 4-15 (it is loaded from byte 8).
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i low23 = _mm256_set1_epi32(0x7FFFFF), q = _mm256_set1_epi32(Q);
    size_t pos = 0;
    while (ctr <= N - 8 && pos + 24 <= len) {
        __m256i v = _mm256_setr_m128i(load16(buf + pos), load16(buf + pos + 8));
        v = _mm256_and_si256(_mm256_shuffle_epi8(v, spread), low23);
        const auto m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(q, v))));
        ctr += compact_store(c + ctr, v, m);
        pos += 24;
    }
    return rej_uniform_portable(c, ctr, buf + pos, len - pos);
}

template <int ETA>
KV_TARGET_AVX2 int rej_eta_avx2(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
    static_assert(ETA == 2 || ETA == 4);
    const __m128i nibble = _mm_set1_epi8(15);
    const __m256i bound = _mm256_set1_epi32(ETA == 2 ? 15 : 9), eta = _mm256_set1_epi32(ETA);
    size_t pos = 0;
    while (ctr <= N - 16 && pos + 8 <= len) {
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(buf + pos));
        // Sixteen half-bytes in stream order: low, high, low, high, ...
        const __m128i halves =
            _mm_unpacklo_epi8(_mm_and_si128(b, nibble), _mm_and_si128(_mm_srli_epi16(b, 4), nibble));
        for (int part = 0; part < 2; part++) {
            const __m256i v = _mm256_cvtepu8_epi32(part == 0 ? halves : _mm_srli_si128(halves, 8));
            __m256i coeff;
            if constexpr (ETA == 2) {
                // 2 - (v mod 5), with v mod 5 = v - 5 ((205 v) >> 10) for v < 16.
                const __m256i quo = _mm256_srli_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(205)), 10);
                coeff = _mm256_sub_epi32(eta, _mm256_sub_epi32(v, _mm256_mullo_epi32(quo, _mm256_set1_epi32(5))));
            } else {
                coeff = _mm256_sub_epi32(eta, v);
            }
            auto m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(bound, v))));
            KV_PUBLIC(&m, sizeof m);  // rejection decisions only
            ctr += compact_store(c + ctr, coeff, m);
        }
        pos += 8;
    }
    return rej_eta_portable<ETA>(c, ctr, buf + pos, len - pos);
}

template <int GAMMA1_BITS>
KV_TARGET_AVX2 void unpack_z_avx2(int32_t c[N], const uint8_t *in) {
    static_assert(GAMMA1_BITS == 17 || GAMMA1_BITS == 19);
    // Eight values take BITS bytes. Values 0-3 come from the low half
    // (loaded from byte 0), values 4-7 from the high half, loaded from byte
    // BITS - 16 so that no load reads past the group: each value's three
    // bytes go to one lane, which is then shifted by the value's bit offset.
    constexpr int BITS = GAMMA1_BITS + 1;
    constexpr int HI = BITS - 16;
    auto byte = [](int i) { return static_cast<char>(BITS * i / 8); };
    auto hbyte = [](int i) { return static_cast<char>(BITS * i / 8 - HI); };
    const __m256i spread = _mm256_setr_epi8(
        byte(0), byte(0) + 1, byte(0) + 2, -1, byte(1), byte(1) + 1, byte(1) + 2, -1,                   //
        byte(2), byte(2) + 1, byte(2) + 2, -1, byte(3), byte(3) + 1, byte(3) + 2, -1,                   //
        hbyte(4), hbyte(4) + 1, hbyte(4) + 2, -1, hbyte(5), hbyte(5) + 1, hbyte(5) + 2, -1,             //
        hbyte(6), hbyte(6) + 1, hbyte(6) + 2, -1, hbyte(7), hbyte(7) + 1, hbyte(7) + 2, -1);
    const __m256i shift = _mm256_setr_epi32(0, BITS * 1 % 8, BITS * 2 % 8, BITS * 3 % 8, BITS * 4 % 8,
                                            BITS * 5 % 8, BITS * 6 % 8, BITS * 7 % 8);
    const __m256i mask = _mm256_set1_epi32((1 << BITS) - 1), gamma1 = _mm256_set1_epi32(1 << GAMMA1_BITS);
    for (int g = 0; g < N / 8; g++, in += BITS) {
        __m256i v = _mm256_setr_m128i(load16(in), load16(in + HI));
        v = _mm256_and_si256(_mm256_srlv_epi32(_mm256_shuffle_epi8(v, spread), shift), mask);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(c + 8 * g), _mm256_sub_epi32(gamma1, v));
    }
}

KV_TARGET_AVX2 void unpack_t1_avx2(int32_t c[N], const uint8_t *in) {
    // Eight values take 10 bytes; each lane gets the two bytes of its value
    // from a 16-byte window (the same in both halves), then a shift by its
    // bit offset. The window of the last group ends at the last byte.
    const __m256i inner = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kT1Spread[0].data()));
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kT1Spread[1].data()));
    const __m256i shift = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6), mask = _mm256_set1_epi32(0x3FF);
    for (int g = 0; g < N / 8; g++) {
        const bool end = g == N / 8 - 1;
        const __m256i w = _mm256_broadcastsi128_si256(load16(in + 10 * g - (end ? 6 : 0)));
        __m256i v = _mm256_and_si256(_mm256_srlv_epi32(_mm256_shuffle_epi8(w, end ? last : inner), shift), mask);
        v = _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_slli_epi32(v, D));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(c + 8 * g), v);
    }
}

template int rej_eta_avx2<2>(int32_t *, int, const uint8_t *, size_t);
template int rej_eta_avx2<4>(int32_t *, int, const uint8_t *, size_t);
template void unpack_z_avx2<17>(int32_t *, const uint8_t *);
template void unpack_z_avx2<19>(int32_t *, const uint8_t *);

}  // namespace kv::mldsa
#endif
