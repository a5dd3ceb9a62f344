// The HAWK sampler's table comparisons in AVX2, eight samples per register:
// each 78-bit value c (the 63-bit low word and the 15-bit high part) is held
// as three limbs in a 32-bit lane: v0 = bits 0-31 (with its top bit flipped,
// so that the signed comparison orders it as unsigned), v1 = bits 32-62 and
// v2 = the high part, so that dword shuffles and blends cut them out of the
// stream words. "c < entry" is the borrow out of the limb-wise subtraction
// c - entry: limb by limb, entry > v + b with b = -1 where the limbs below
// borrow (v + b >= -1 never wraps). The entry of T0 or T1 is picked per lane
// by a byte shuffle of a register holding both tables' limbs, indexed by a
// mask of the sample's bit of t (no branch, no memory index on t). Entries
// whose upper limbs are zero in both tables compare fewer limbs: v1 (v0) is
// first raised to the largest lane value when the limbs above it are not all
// zero, which keeps "c < entry" exact (an entry whose v1 limb is that
// largest value compares all limbs). Each sample is then +-(2 count + t) with
// the sign from bit 63 of the low word: the same samples as the portable
// kernel, without a branch or index on the stream or on t.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace kv::hawk {
namespace {

constexpr uint32_t TOP = 0x80000000u;
constexpr uint32_t MAX31 = 0x7FFFFFFFu;

// The tables in shuffle form, each 128-bit half alike: lo[e] holds limbs 0
// and 1 of T0[e] and T1[e] as dwords (T0 v0, T1 v0, T0 v1, T1 v1); hi[e / 2]
// limb 2 of the entries 2(e / 2) and 2(e / 2) + 1 as (T0, T1, T0, T1).
struct Tab {
    alignas(32) uint32_t lo[CDT_LEN][8];
    alignas(32) uint32_t hi[(CDT_LEN + 1) / 2][8];
    size_t n3, n2;  // entries [0, n3) compare three limbs, [n3, n2) two, the rest one
};

constexpr Tab make_tab(const Cdt *t0, const Cdt *t1) {
    Tab tab{};
    size_t n3 = 0, n2 = 0;
    for (size_t e = 0; e < CDT_LEN; e++) {
        const Cdt *c[2] = {t0 + e, t1 + e};
        for (unsigned k = 0; k < 2; k++) {
            const uint32_t v0 = static_cast<uint32_t>(c[k]->lo) ^ TOP;
            const uint32_t v1 = static_cast<uint32_t>(c[k]->lo >> 32) & MAX31;
            for (unsigned h = 0; h < 8; h += 4) {
                tab.lo[e][h + k] = v0;
                tab.lo[e][h + 2 + k] = v1;
                tab.hi[e / 2][h + 2 * (e & 1) + k] = c[k]->hi;
            }
            // Public table data.
            if (c[k]->hi != 0 || v1 == MAX31) n3 = e + 1;
            if (v1 != 0) n2 = e + 1;
        }
    }
    tab.n3 = n3;
    tab.n2 = n2 < n3 ? n3 : n2;
    return tab;
}

// HAWK's tables in shuffle form, ready.
constexpr Tab TAB512 = make_tab(T0_512, T1_512);
constexpr Tab TAB1024 = make_tab(T0_1024, T1_1024);
static_assert(TAB512.n3 == 5 && TAB512.n2 == 10 && TAB1024.n3 == 5 && TAB1024.n2 == 10);

KV_TARGET_AVX2 inline __m256i ldu(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }

// Samples of a group, in two halves h = 0, 1: the sample pairs (j, k) and
// (j, k + 1), k = 2h, of the four instances j in lanes 2j and 2j + 1 of r[h]
// (the signed samples). a[h], b[h]: the low words of (j, k) and (j, k + 1);
// hw: the words of high parts, shuffled by sh[h]; tm[h]: all-ones in the
// lanes whose bit of t is set. Both halves compare against each table
// register as it is loaded. N3, N2: the tables' limb counts (see Tab) where
// fixed, zero for the counts of tp.
template <size_t N3, size_t N2>
KV_TARGET_AVX2 inline void both(const Tab *tp, const __m256i *a, const __m256i *b, __m256i hw, const __m256i *sh,
                                const __m256i *tm, __m256i *r) {
    const size_t n3 = N3 != 0 ? N3 : tp->n3, n2 = N3 != 0 ? N2 : tp->n2;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i max31 = _mm256_set1_epi32(static_cast<int>(MAX31));
    __m256i v0[2], v1[2], v2[2], i0[2], i1[2], cnt[2];
    for (unsigned h = 0; h < 2; h++) {
        const __m256i x = _mm256_blend_epi32(_mm256_shuffle_epi32(a[h], 0xF5), b[h], 0xAA);  // bits 32-63
        v0[h] = _mm256_xor_si256(_mm256_blend_epi32(a[h], _mm256_shuffle_epi32(b[h], 0xA0), 0xAA),
                                 _mm256_set1_epi32(static_cast<int>(TOP)));
        v1[h] = _mm256_and_si256(x, max31);
        v2[h] = _mm256_and_si256(_mm256_shuffle_epi8(hw, sh[h]), _mm256_set1_epi32(0x7FFF));
        // Shuffle indices of the lane's table: dword 0 / 1 or 2 / 3.
        i0[h] = _mm256_or_si256(_mm256_and_si256(tm[h], _mm256_set1_epi32(0x04040404)),
                                _mm256_set1_epi32(0x03020100));
        i1[h] = _mm256_or_si256(i0[h], _mm256_set1_epi32(0x08080808));
        cnt[h] = zero;  // minus the count of entries above c
    }
    size_t e = 0;
    // Each entry's table loads are tied to the counts so far (an empty asm
    // on the table's address), which keeps them next to their uses instead
    // of all held, and spilled, at once.
    for (; e < n3; e++) {
        __asm__("" : "+r"(tp) : "x"(cnt[0]), "x"(cnt[1]));
        const __m256i tl = _mm256_load_si256(reinterpret_cast<const __m256i *>(tp->lo[e]));
        const __m256i th = _mm256_load_si256(reinterpret_cast<const __m256i *>(tp->hi[e / 2]));
        for (unsigned h = 0; h < 2; h++) {
            const __m256i b0 = _mm256_cmpgt_epi32(_mm256_shuffle_epi8(tl, i0[h]), v0[h]);
            const __m256i b1 = _mm256_cmpgt_epi32(_mm256_shuffle_epi8(tl, i1[h]), _mm256_add_epi32(v1[h], b0));
            const __m256i t2 = _mm256_shuffle_epi8(th, (e & 1) != 0 ? i1[h] : i0[h]);
            cnt[h] = _mm256_add_epi32(cnt[h], _mm256_cmpgt_epi32(t2, _mm256_add_epi32(v2[h], b1)));
        }
    }
    // Limb 1 raised to its largest value when limb 2 is nonzero.
    for (unsigned h = 0; h < 2; h++)
        v1[h] = _mm256_or_si256(v1[h], _mm256_andnot_si256(_mm256_cmpeq_epi32(v2[h], zero), max31));
    for (; e < n2; e++) {
        __asm__("" : "+r"(tp) : "x"(cnt[0]), "x"(cnt[1]));
        const __m256i tl = _mm256_load_si256(reinterpret_cast<const __m256i *>(tp->lo[e]));
        for (unsigned h = 0; h < 2; h++) {
            const __m256i b0 = _mm256_cmpgt_epi32(_mm256_shuffle_epi8(tl, i0[h]), v0[h]);
            cnt[h] = _mm256_add_epi32(
                cnt[h], _mm256_cmpgt_epi32(_mm256_shuffle_epi8(tl, i1[h]), _mm256_add_epi32(v1[h], b0)));
        }
    }
    // Limb 0 raised to the largest signed value when limb 1 or 2 is nonzero
    // (the maximum with that value, or with the smallest one otherwise).
    for (unsigned h = 0; h < 2; h++)
        v0[h] = _mm256_max_epi32(v0[h], _mm256_xor_si256(_mm256_cmpeq_epi32(v1[h], zero), max31));
    for (; e < CDT_LEN; e++) {
        __asm__("" : "+r"(tp) : "x"(cnt[0]), "x"(cnt[1]));
        const __m256i tl = _mm256_load_si256(reinterpret_cast<const __m256i *>(tp->lo[e]));
        for (unsigned h = 0; h < 2; h++)
            cnt[h] = _mm256_add_epi32(cnt[h], _mm256_cmpgt_epi32(_mm256_shuffle_epi8(tl, i0[h]), v0[h]));
    }
    for (unsigned h = 0; h < 2; h++) {
        const __m256i neg = _mm256_cmpgt_epi32(zero, _mm256_blend_epi32(_mm256_shuffle_epi32(a[h], 0xF5), b[h], 0xAA));
        const __m256i rr = _mm256_sub_epi32(zero, _mm256_add_epi32(_mm256_add_epi32(cnt[h], cnt[h]), tm[h]));
        r[h] = _mm256_sub_epi32(_mm256_xor_si256(rr, neg), neg);  // +-(2 count + t), the sign from bit 63
    }
}

template <size_t N3, size_t N2>
KV_TARGET_AVX2 void groups(const Tab &tab, const uint64_t *w, const uint8_t *t, size_t count, int8_t *d) {
    // High parts: 16-bit field k of qword j' into the low half of dword 2j'
    // (k = 2h) and 2j' + 1 (k = 2h + 1).
    constexpr int8_t Z = -128;  // a zero byte
    const __m256i sh0 = _mm256_setr_epi8(0, 1, Z, Z, 2, 3, Z, Z, 8, 9, Z, Z, 10, 11, Z, Z, 0, 1, Z, Z, 2, 3, Z, Z, 8,
                                         9, Z, Z, 10, 11, Z, Z);
    const __m256i sh1 = _mm256_setr_epi8(4, 5, Z, Z, 6, 7, Z, Z, 12, 13, Z, Z, 14, 15, Z, Z, 4, 5, Z, Z, 6, 7, Z, Z,
                                         12, 13, Z, Z, 14, 15, Z, Z);
    // The bit of t of sample 4j + k, for the lanes of each half.
    const __m256i bit0 = _mm256_setr_epi32(1 << 0, 1 << 1, 1 << 4, 1 << 5, 1 << 8, 1 << 9, 1 << 12, 1 << 13);
    const __m256i bit1 = _mm256_slli_epi32(bit0, 2);
    // Bytes of the two packed registers back into sample order.
    const __m128i order = _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
    for (size_t g = 0; g < count; g++) {
        const uint64_t *wg = w + 20 * g;
        const __m256i hw = ldu(wg + 16);
        const __m256i tv = _mm256_set1_epi32(t[2 * g] | (t[2 * g + 1] << 8));
        const __m256i tm0 = _mm256_cmpeq_epi32(_mm256_and_si256(tv, bit0), bit0);
        const __m256i tm1 = _mm256_cmpeq_epi32(_mm256_and_si256(tv, bit1), bit1);
        const __m256i a[2] = {ldu(wg), ldu(wg + 8)}, b[2] = {ldu(wg + 4), ldu(wg + 12)};
        const __m256i sh[2] = {sh0, sh1}, tm[2] = {tm0, tm1};
        __m256i r[2];
        both<N3, N2>(&tab, a, b, hw, sh, tm, r);
        // Lanes of r[0]: samples 0, 1, 4, 5, 8, 9, 12, 13; of r[1]: 2, 3, 6, 7, ...
        const __m256i p16 = _mm256_packs_epi32(r[0], r[1]);
        const __m256i p8 = _mm256_permute4x64_epi64(_mm256_packs_epi16(p16, p16), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16 * g), _mm_shuffle_epi8(_mm256_castsi256_si128(p8), order));
    }
}

}  // namespace

KV_TARGET_AVX2 void sample_groups_avx2(const uint64_t *w, const uint8_t *t, size_t count, const Cdt *t0,
                                       const Cdt *t1, int8_t *d) {
    // HAWK's tables take the unrolled comparisons; other tables are put in
    // shuffle form here and take the loops.
    if (t0 == T0_512 && t1 == T1_512) return groups<5, 10>(TAB512, w, t, count, d);
    if (t0 == T0_1024 && t1 == T1_1024) return groups<5, 10>(TAB1024, w, t, count, d);
    const Tab tab = make_tab(t0, t1);
    groups<0, 0>(tab, w, t, count, d);
}

}  // namespace kv::hawk
#endif
