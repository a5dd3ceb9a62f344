// Q = B* B for a HAWK basis (HAWK document), in the NTT domain modulo p1
// where the adjoint is the slot reversal; every coefficient is far below
// p1 / 2 for HAWK's coefficient sizes, so the centred lift is exact.
#include "components/hawk/quad_form.h"

#include "components/hawk/modp.h"

namespace kv::hawk {

void quad_form(unsigned logn, const int8_t *f, const int8_t *g, const int16_t *F, const int16_t *G, int32_t *q00,
               int32_t *q01, int32_t *q11, uint32_t *tmp) {
    const ModP &m = MODP1;
    const size_t n = size_t{1} << logn;
    uint32_t *A = tmp, *B = tmp + n, *C = tmp + 2 * n, *D = tmp + 3 * n;
    uint32_t *e00 = reinterpret_cast<uint32_t *>(q00), *e01 = reinterpret_cast<uint32_t *>(q01);
    uint32_t *e11 = reinterpret_cast<uint32_t *>(q11);
    mp_load8(A, f, logn, m.p);
    mp_ntt(A, logn, m);
    mp_load8(B, g, logn, m.p);
    mp_ntt(B, logn, m);
    mp_load16(C, F, logn, m.p);
    mp_ntt(C, logn, m);
    mp_load16(D, G, logn, m.p);
    mp_ntt(D, logn, m);
    for (size_t k = 0; k < n; k++) {
        const size_t r = n - 1 - k;
        e00[k] = mod31::add(mod31::mmul(A[k], A[r], m), mod31::mmul(B[k], B[r], m), m.p);
        e01[k] = mod31::add(mod31::mmul(C[k], A[r], m), mod31::mmul(D[k], B[r], m), m.p);
        e11[k] = mod31::add(mod31::mmul(C[k], C[r], m), mod31::mmul(D[k], D[r], m), m.p);
    }
    mp_intt(e00, logn, m);
    mp_intt(e01, logn, m);
    mp_intt(e11, logn, m);
    // The slot products carry a factor 1/R; one Montgomery product by R^2 removes it.
    for (size_t i = 0; i < n; i++) {
        q00[i] = mod31::to_signed(mod31::mmul(e00[i], m.r2, m), m.p);
        q01[i] = mod31::to_signed(mod31::mmul(e01[i], m.r2, m), m.p);
        q11[i] = mod31::to_signed(mod31::mmul(e11[i], m.r2, m), m.p);
    }
}

}  // namespace kv::hawk
