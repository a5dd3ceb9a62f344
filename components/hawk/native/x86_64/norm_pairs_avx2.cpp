// The slot-wise kernels of the HAWK Q-norm in AVX2 (twins of
// components/hawk/norm_pairs.h), eight residues per register with the lane
// arithmetic of common/native/x86_64/mod31_avx2.h: the adjoint slots
// r = n-1-k of eight consecutive k are eight consecutive slots read in
// reverse lane order; sums run in eight lanes and meet at the end; the
// batched inversion runs eight interleaved chains (the slots of one residue
// class modulo 8 each), whose eight products are inverted together. Every
// residue stays canonical, so the values equal the portable kernels'.
#include "components/hawk/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include "common/native/x86_64/mod31_avx2.h"
#include "components/hawk/norm_pairs.h"

namespace kv::hawk {
namespace {

using namespace mod31::avx2;

// The eight slots n-1-k-7 .. n-1-k in the lane order of k .. k+7.
KV_TARGET_AVX2 inline __m256i load_rev(const uint32_t *a, size_t n, size_t k) {
    return _mm256_permutevar8x32_epi32(load(a + n - 8 - k), _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}
KV_TARGET_AVX2 inline void store_rev(uint32_t *a, size_t n, size_t k, __m256i v) {
    store(a + n - 8 - k, _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
}

KV_TARGET_AVX2 inline uint32_t lane_sum(__m256i v, const ModP &m) {
    alignas(32) uint32_t l[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(l), v);
    uint32_t s = 0;
    for (uint32_t x : l) s = mod31::add(s, x, m.p);
    return s;
}

}  // namespace

KV_TARGET_AVX2 void pairs_sq_add_avx2(uint32_t *C, const uint32_t *P, size_t n, const ModP &m) {
    const Consts c = consts(m);
    for (size_t k = 0; k < n / 2; k += 8) {
        const __m256i cc = mmul(load(C + k), load_rev(C, n, k), c);
        const __m256i pp = mmul(load(P + k), load_rev(P, n, k), c);
        store(C + k, add(cc, pp, c));
    }
}

KV_TARGET_AVX2 uint32_t dot_mont_avx2(const uint32_t *a, const uint32_t *b, size_t count, const ModP &m) {
    const Consts c = consts(m);
    __m256i s = _mm256_setzero_si256();
    for (size_t i = 0; i < count; i += 8) s = add(s, mmul(load(a + i), load(b + i), c), c);
    return lane_sum(s, m);
}

KV_TARGET_AVX2 uint32_t pairs_dot_avx2(const uint32_t *A, const uint32_t *W, size_t n, const ModP &m) {
    const Consts c = consts(m);
    __m256i s = _mm256_setzero_si256();
    for (size_t k = 0; k < n / 2; k += 8)
        s = add(s, mmul(load(A + k), mmul(load(W + k), load_rev(W, n, k), c), c), c);
    return lane_sum(s, m);
}

KV_TARGET_AVX2 void pairs_cross_avx2(uint32_t *Y, const uint32_t *Z, uint32_t *V, size_t n, const ModP &m) {
    const Consts c = consts(m);
    const __m256i one = _mm256_set1_epi32(static_cast<int>(m.one));
    for (size_t k = 0; k < n / 2; k += 8) {
        const __m256i yk = load(Y + k), yr = load_rev(Y, n, k);
        const __m256i zk = load(Z + k), zr = load_rev(Z, n, k);
        store(Y + k, mmul(zk, yr, c));
        store_rev(Y, n, k, mmul(zr, yk, c));
        store(V + k, mmul(load(V + k), add(mmul(zk, zr, c), one, c), c));
    }
}

KV_TARGET_AVX2 bool batch_inverse_avx2(const uint32_t *Q, uint32_t *V, size_t count, const ModP &m) {
    const Consts c = consts(m);
    __m256i acc = _mm256_set1_epi32(static_cast<int>(m.one));
    for (size_t i = 0; i < count; i += 8) {
        store(V + i, acc);
        acc = mmul(acc, load(Q + i), c);
    }
    // The chains' products L[j], their product, and each L[j]'s inverse as
    // the inverse of the whole times the other seven.
    alignas(32) uint32_t L[8], inv[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(L), acc);
    uint32_t pre[9], suf[9];
    pre[0] = m.one;
    suf[8] = m.one;
    for (int j = 0; j < 8; j++) pre[j + 1] = mod31::mmul(pre[j], L[j], m);
    for (int j = 8; j-- > 0;) suf[j] = mod31::mmul(suf[j + 1], L[j], m);
    if (pre[8] == 0) return false;
    const uint32_t inv_all = mont_inverse(pre[8], m);
    for (int j = 0; j < 8; j++) inv[j] = mod31::mmul(inv_all, mod31::mmul(pre[j], suf[j + 1], m), m);
    __m256i iv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(inv));
    for (size_t i = count; i > 0;) {
        i -= 8;
        const __m256i q = load(Q + i);
        store(V + i, mmul(load(V + i), iv, c));
        iv = mmul(iv, q, c);
    }
    return true;
}

}  // namespace kv::hawk
#endif
