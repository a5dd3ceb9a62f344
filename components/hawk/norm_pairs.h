// The slot-wise kernels of the HAWK Q-norm (components/hawk/norm_check.h):
// products of a slot k < n/2 with its adjoint slot r = n-1-k, sums of
// Montgomery products, and the batched inversion of q00's slots. Residues
// are canonical (in [0, p)), so the AVX2 twins (native/x86_64/kernels.h)
// give the same values as the portable twins whatever the order of their
// products and sums. n and count are multiples of 16; mmul is mod31::mmul.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/hawk/modp.h"

namespace kv::hawk {

// C[k] <- mmul(C[k], C[r]) + mmul(P[k], P[r]) for k < n/2.
void pairs_sq_add(uint32_t *C, const uint32_t *P, size_t n, const ModP &m);
// sum over i < count of mmul(a[i], b[i]).
[[nodiscard]] uint32_t dot_mont(const uint32_t *a, const uint32_t *b, size_t count, const ModP &m);
// sum over k < n/2 of mmul(A[k], mmul(W[k], W[r])).
[[nodiscard]] uint32_t pairs_dot(const uint32_t *A, const uint32_t *W, size_t n, const ModP &m);
// For k < n/2: Y[k] <- mmul(Z[k], Y[r]), Y[r] <- mmul(Z[r], Y[k]),
// V[k] <- mmul(V[k], mmul(Z[k], Z[r]) + m.one).
void pairs_cross(uint32_t *Y, const uint32_t *Z, uint32_t *V, size_t n, const ModP &m);
// V[i] <- the inverse of Q[i] (both in Montgomery form), i < count; false
// when some Q[i] is zero (V is then unspecified).
[[nodiscard]] bool batch_inverse(const uint32_t *Q, uint32_t *V, size_t count, const ModP &m);

// 1 / x for x in Montgomery form (x^(p - 2)); 0 for x = 0.
[[nodiscard]] uint32_t mont_inverse(uint32_t x, const ModP &m);

}  // namespace kv::hawk
