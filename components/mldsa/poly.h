// Polynomials of R_q = Z_q[X]/(X^256 + 1) (FIPS 204 section 2.3) and their
// NTT images in T_q (section 2.4.4), as distinct types so that a polynomial
// cannot be multiplied before it has been transformed.
#pragma once
#include <cstdint>

#include "components/mldsa/ntt.h"
#include "components/mldsa/params.h"

namespace kv::mldsa {

// Coefficients in the normal domain (representatives as each function states).
struct Poly {
    int32_t c[N];
};
// Coefficients in the NTT domain.
struct NttPoly {
    int32_t c[N];
};

template <int M>
struct PolyVec {
    Poly p[M];
};
template <int M>
struct NttVec {
    NttPoly p[M];
};

// out = NTT(in). For |in_i| < q the result has |out_i| < 9q.
inline void ntt(NttPoly &out, const Poly &in) {
    for (int i = 0; i < N; i++) out.c[i] = in.c[i];
    ntt(out.c);
}

// out = NTT^-1(in) * 2^32. Applied to a product from pointwise_mont (which
// carries 2^-32) it yields the product polynomial. |in_i| < q; |out_i| < q.
inline void invntt_tomont(Poly &out, const NttPoly &in) {
    for (int i = 0; i < N; i++) out.c[i] = in.c[i];
    invntt(out.c);
}

// out = a o b * 2^-32 (coefficient-wise). |a_i b_i| < 2^31 q; |out_i| < q.
inline void pointwise_mont(NttPoly &out, const NttPoly &a, const NttPoly &b) {
    pointwise(out.c, a.c, b.c);
}

// Row product: out = sum_j a[j] o v[j] * 2^-32 over n terms, accumulated in
// 64 bits and reduced once. Needs sum_j |a_ij v_ij| < 2^31 q; |out_i| < q.
inline void row_product_mont(NttPoly &out, const NttPoly *a, const NttPoly *v, int n) {
    row_product(out.c, &a[0].c[0], &v[0].c[0], n);
}

}  // namespace kv::mldsa
