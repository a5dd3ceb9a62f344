// Golomb-Rice encoding in AVX2 (twin of gr_encode_portable,
// components/hawk/native/x86_64/kernels.h), sixteen values per register:
// the sign bits by byte packing and movemask; the magnitudes' low parts
// joined by a multiply-add (pairs, hence low <= 14) and shifts (quads, then
// eight values where 8 low <= 64 bits); the unary codes of four values in
// each 64-bit lane from the prefix sums of their high parts plus one (the
// ends of the codes), one bit set per value by a variable shift. The same
// bits as the portable encoder, handed to the writer in the same order.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace kv::hawk {
namespace {

KV_TARGET_AVX2 inline __m256i load16(const int16_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
// |v| as the encoding's magnitude (v, or -v - 1 when negative) of 16 values.
KV_TARGET_AVX2 inline __m256i magnitude16(const int16_t *p) {
    const __m256i x = load16(p);
    return _mm256_xor_si256(x, _mm256_srai_epi16(x, 15));
}

}  // namespace

KV_TARGET_AVX2 void gr_encode_avx2(BitWriter &w, const int16_t *a, size_t k, unsigned low) {
    BitGather g(w);
    const __m128i lowc = _mm_cvtsi32_si128(static_cast<int>(low));
    // Sign bits, 32 per step.
    for (size_t i = 0; i < k; i += 32) {
        const __m256i p = _mm256_permute4x64_epi64(_mm256_packs_epi16(load16(a + i), load16(a + i + 16)), 0xD8);
        g.put(static_cast<uint32_t>(_mm256_movemask_epi8(p)), 32);
    }
    // Low parts: lanes (l0 + l1 2^low) by the multiply-add, then each
    // 64-bit lane's two dwords joined, then (low <= 8) each half's two lanes.
    const __m256i lmask = _mm256_set1_epi16(static_cast<int16_t>((1u << low) - 1));
    const __m256i pairm = _mm256_set1_epi32(static_cast<int>(1u | (1u << (16 + low))));
    const __m256i dmask = _mm256_set1_epi64x(0xFFFFFFFF);
    const __m128i low2 = _mm_cvtsi32_si128(static_cast<int>(2 * low));
    const __m128i low4 = _mm_cvtsi32_si128(static_cast<int>(4 * low));
    for (size_t i = 0; i < k; i += 16) {
        const __m256i d = _mm256_madd_epi16(_mm256_and_si256(magnitude16(a + i), lmask), pairm);
        const __m256i q = _mm256_or_si256(_mm256_and_si256(d, dmask), _mm256_sll_epi64(_mm256_srli_epi64(d, 32), low2));
        if (low <= 8) {
            const __m256i o = _mm256_or_si256(q, _mm256_sll_epi64(_mm256_bsrli_epi128(q, 8), low4));
            g.put(static_cast<uint64_t>(_mm256_extract_epi64(o, 0)), 8 * low);
            g.put(static_cast<uint64_t>(_mm256_extract_epi64(o, 2)), 8 * low);
        } else {
            alignas(32) uint64_t v[4];
            _mm256_store_si256(reinterpret_cast<__m256i *>(v), q);
            for (unsigned j = 0; j < 4; j++) g.put(v[j], 4 * low);
        }
    }
    // Unary codes: h + 1 per value, summed along each 64-bit lane (no carry
    // between the 16-bit fields: each sum is at most 4 * 32), gives the end
    // of each value's code; its last bit is set.
    const __m256i one16 = _mm256_set1_epi16(1);
    const __m256i one64 = _mm256_set1_epi64x(1);
    const __m256i f16 = _mm256_set1_epi64x(0xFFFF);
    for (size_t i = 0; i < k; i += 16) {
        const __m256i e = _mm256_add_epi16(_mm256_srl_epi16(magnitude16(a + i), lowc), one16);
        __m256i s = _mm256_add_epi64(e, _mm256_slli_epi64(e, 16));
        s = _mm256_add_epi64(s, _mm256_slli_epi64(s, 32));
        const __m256i p = _mm256_sub_epi16(s, one16);  // the set bit of each code
        const __m256i code = _mm256_or_si256(
            _mm256_or_si256(_mm256_sllv_epi64(one64, _mm256_and_si256(p, f16)),
                            _mm256_sllv_epi64(one64, _mm256_and_si256(_mm256_srli_epi64(p, 16), f16))),
            _mm256_or_si256(_mm256_sllv_epi64(one64, _mm256_and_si256(_mm256_srli_epi64(p, 32), f16)),
                            _mm256_sllv_epi64(one64, _mm256_srli_epi64(p, 48))));
        alignas(32) uint64_t c[4], len[4];
        _mm256_store_si256(reinterpret_cast<__m256i *>(c), code);
        _mm256_store_si256(reinterpret_cast<__m256i *>(len), _mm256_srli_epi64(s, 48));
        for (unsigned j = 0; j < 4; j++) {
            if (len[j] <= 64) {
                g.put(c[j], static_cast<unsigned>(len[j]));
            } else {  // longer than a word (not with HAWK's parameters): value by value
                for (unsigned v = 0; v < 4; v++) {
                    const int32_t x = a[i + 4 * j + v];
                    g.put(0, static_cast<unsigned>(x ^ (x >> 31)) >> low);
                    g.put(1, 1);
                }
            }
        }
    }
    g.finish();
}

}  // namespace kv::hawk
#endif
