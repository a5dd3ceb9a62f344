// Q = B* B for a HAWK basis (HAWK document), in the NTT domain modulo p1
// where the adjoint is the slot reversal; every coefficient is far below
// p1 / 2 for HAWK's coefficient sizes, so the centred lift is exact.
#include "components/hawk/quad_form.h"

#include <initializer_list>

#include "components/hawk/modp.h"

namespace kv::hawk {

void quad_form(unsigned logn, const int8_t *f, const int8_t *g, const int8_t *F, const int8_t *G, uint32_t *tmp) {
    const ModP &m = MODP1;
    const size_t n = size_t{1} << logn;
    uint32_t *A = tmp, *B = tmp + n, *C = tmp + 2 * n, *D = tmp + 3 * n;
    mp_load8(A, f, logn, m.p);
    mp_ntt(A, logn, m);
    mp_load8(B, g, logn, m.p);
    mp_ntt(B, logn, m);
    mp_load8(C, F, logn, m.p);
    mp_ntt(C, logn, m);
    mp_load8(D, G, logn, m.p);
    mp_ntt(D, logn, m);
    // Slots k and r = n - 1 - k together (a root and its inverse): their
    // products replace f, g, F in place by q00, q01, q11.
    for (size_t k = 0; k < n / 2; k++) {
        const size_t r = n - 1 - k;
        const uint32_t fk = A[k], fr = A[r], gk = B[k], gr = B[r], Fk = C[k], Fr = C[r], Gk = D[k], Gr = D[r];
        A[k] = mod31::add(mod31::mmul(fk, fr, m), mod31::mmul(gk, gr, m), m.p);
        A[r] = A[k];
        B[k] = mod31::add(mod31::mmul(Fk, fr, m), mod31::mmul(Gk, gr, m), m.p);
        B[r] = mod31::add(mod31::mmul(Fr, fk, m), mod31::mmul(Gr, gk, m), m.p);
        C[k] = mod31::add(mod31::mmul(Fk, Fr, m), mod31::mmul(Gk, Gr, m), m.p);
        C[r] = C[k];
    }
    // The slot products carry a factor 1/R; one Montgomery product by R^2 removes it.
    for (uint32_t *e : {A, B, C}) {
        mp_intt(e, logn, m);
        for (size_t i = 0; i < n; i++) e[i] = static_cast<uint32_t>(mod31::to_signed(mod31::mmul(e[i], m.r2, m), m.p));
    }
}

}  // namespace kv::hawk
