// The slot-wise part of the HAWK Q-norm in AVX2 (twin of norm_slots_portable,
// components/hawk/norm_kernel.h): eight slots per register. The batched
// inversion keeps eight running products (slots i = l mod 8 in lane l),
// inverts their eight totals with one more scalar batch, and walks back; the
// adjoint pairs (k, n-1-k) take the slots n-1-k by reversing a register. Every
// value is a canonical residue, so the results equal the portable kernel's.
// Verification data are public; still nothing here branches on a value except
// the invertibility verdict.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/native/x86_64/mod31_avx2.h"

namespace kv::hawk {

KV_TARGET_AVX2 bool norm_slots_avx2(const uint32_t *Q, const uint32_t *A, uint32_t *E, const uint32_t *C,
                                    uint32_t *V, size_t n, const ModP &m, uint32_t *T) {
    using namespace mod31::avx2;
    const Consts c = consts(m);
    // Running products per lane: V[i] = product of Q[i'] for i' < i, i' = i mod 8.
    __m256i acc = _mm256_set1_epi32(static_cast<int>(m.one));
    for (size_t i = 0; i < n; i += 8) {
        store(V + i, acc);
        acc = mmul(acc, load(Q + i), c);
    }
    alignas(32) uint32_t tot[8], pre[8], inv8[8];
    store(tot, acc);
    uint32_t all = m.one;
    for (int l = 0; l < 8; l++) {
        pre[l] = all;
        all = mod31::mmul(all, tot[l], m);
    }
    if (all == 0) return false;
    uint32_t inv = mont_inverse(all, m);
    for (int l = 8; l-- > 0;) {
        inv8[l] = mod31::mmul(pre[l], inv, m);  // 1 / tot[l]
        inv = mod31::mmul(inv, tot[l], m);
    }
    __m256i iv = load(inv8);
    for (size_t i = n; i > 0;) {
        i -= 8;
        store(V + i, mmul(load(V + i), iv, c));  // 1 / Q[i]
        iv = mmul(iv, load(Q + i), c);
    }
    // d = w1 / q00 (into V), e = w0 + q01 d (into E).
    for (size_t i = 0; i < n; i += 8) {
        const __m256i d = mmul(load(C + i), load(V + i), c);
        store(V + i, d);
        store(E + i, add(load(E + i), mmul(load(A + i), d, c), c));
    }
    // Sum over k < n/2 of q00[k] e[k] e[n-1-k] + d[k] w1[n-1-k].
    const __m256i rev = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    __m256i sum = _mm256_setzero_si256();
    for (size_t k = 0; k < n / 2; k += 8) {
        const __m256i er = _mm256_permutevar8x32_epi32(load(E + n - 8 - k), rev);
        const __m256i cr = _mm256_permutevar8x32_epi32(load(C + n - 8 - k), rev);
        const __m256i a = mmul(load(Q + k), mmul(load(E + k), er, c), c);
        const __m256i b = mmul(load(V + k), cr, c);
        sum = add(sum, add(a, b, c), c);
    }
    store(tot, sum);
    uint32_t s = 0;
    for (int l = 0; l < 8; l++) s = mod31::add(s, tot[l], m.p);
    *T = mod31::mmul(s, 1, m);
    return true;
}

}  // namespace kv::hawk
#endif
