// The key computations modulo q = 12289 (components/falcon/modq.h), and the
// arithmetic of common/modq16.h instantiated for q.
#include "components/falcon/modq.h"

#include "common/modq16_impl.h"
#include "common/secure_zero.h"

KV_MODQ16_INSTANTIATE(kv::falcon::ModQ)

namespace kv::falcon {

namespace {

// In place a[j] <- R^2 / a[j], the Montgomery inverse (mmul(a, a^-1) = R),
// for all j: Montgomery's simultaneous inversion, one exponentiation and
// 3(n-1) products. Returns 1 when some a[j] was zero (a is then garbage),
// else 0. pre: n uint16_t of scratch.
uint32_t batch_inverse(uint16_t *a, size_t n, uint16_t *pre) {
    // Four interleaved chains (positions j = k mod 4) keep four products in
    // flight; the results are the unique inverses either way.
    constexpr size_t L = 4;
    uint32_t zero = 0;
    if (n % L != 0) {
        uint32_t acc = ModQ::r;  // Montgomery form of 1
        for (size_t j = 0; j < n; j++) {
            zero |= (static_cast<uint32_t>(a[j]) - 1) >> 31;
            pre[j] = static_cast<uint16_t>(acc);
            acc = modq16::mmul<ModQ>(acc, a[j]);
        }
        uint32_t inv = modq16::inverse<ModQ>(acc);
        for (size_t j = n; j-- > 0;) {
            const uint32_t aj = a[j];
            a[j] = static_cast<uint16_t>(modq16::mmul<ModQ>(inv, pre[j]));
            inv = modq16::mmul<ModQ>(inv, aj);
        }
        return zero;
    }
    uint32_t acc[L] = {ModQ::r, ModQ::r, ModQ::r, ModQ::r};
    for (size_t j = 0; j < n; j += L)
        for (size_t k = 0; k < L; k++) {
            zero |= (static_cast<uint32_t>(a[j + k]) - 1) >> 31;
            pre[j + k] = static_cast<uint16_t>(acc[k]);
            acc[k] = modq16::mmul<ModQ>(acc[k], a[j + k]);
        }
    const uint32_t p01 = modq16::mmul<ModQ>(acc[0], acc[1]), p23 = modq16::mmul<ModQ>(acc[2], acc[3]);
    const uint32_t inv = modq16::inverse<ModQ>(modq16::mmul<ModQ>(p01, p23));
    // The inverse of chain k's product: inv times the other three products.
    uint32_t ik[L] = {modq16::mmul<ModQ>(modq16::mmul<ModQ>(inv, p23), acc[1]),
                      modq16::mmul<ModQ>(modq16::mmul<ModQ>(inv, p23), acc[0]),
                      modq16::mmul<ModQ>(modq16::mmul<ModQ>(inv, p01), acc[3]),
                      modq16::mmul<ModQ>(modq16::mmul<ModQ>(inv, p01), acc[2])};
    for (size_t j = n; j > 0; j -= L)
        for (size_t k = 0; k < L; k++) {
            const size_t i = j - L + k;
            const uint32_t ai = a[i];
            a[i] = static_cast<uint16_t>(modq16::mmul<ModQ>(ik[k], pre[i]));
            ik[k] = modq16::mmul<ModQ>(ik[k], ai);
        }
    secure_zero(acc, sizeof acc);
    secure_zero(ik, sizeof ik);
    return zero;
}

// 1 / 2^logn mod q (public).
uint32_t inv_n(unsigned logn) { return pow_mod(uint64_t{1} << logn, Q - 2, Q); }

}  // namespace

int modq_div_small(uint16_t *out, const int8_t *num, const int8_t *den, unsigned logn, uint16_t *tmp) {
    const size_t n = size_t{1} << logn;
    uint16_t *d = tmp, *pre = tmp + n;
    modq16::load8<ModQ>(d, den, n);
    modq16::ntt<ModQ>(d, logn);
    const uint32_t zero = batch_inverse(d, n, pre);  // R^2 / NTT(den)
    modq16::load8<ModQ>(out, num, n);
    modq16::ntt_mul<ModQ>(out, d, logn);  // NTT(num) R / NTT(den)
    modq16::intt<ModQ>(out, logn);        // 2^logn R num / den
    const uint32_t s = inv_n(logn);       // mmul by 2^-logn removes 2^logn R
    for (size_t j = 0; j < n; j++) out[j] = static_cast<uint16_t>(modq16::mmul<ModQ>(out[j], s));
    secure_zero(tmp, 2 * n * sizeof(uint16_t));
    return -static_cast<int>(zero);
}

int recompute_G(int8_t *G, const int8_t *f, const int8_t *g, const int8_t *F, unsigned logn, uint16_t *tmp) {
    const size_t n = size_t{1} << logn;
    uint16_t *t1 = tmp, *t2 = tmp + n, *pre = tmp + 2 * n;
    modq16::load8<ModQ>(t2, F, n);
    modq16::ntt<ModQ>(t2, logn);
    modq16::load8<ModQ>(t1, g, n);
    modq16::ntt_mul<ModQ>(t1, t2, logn);  // NTT(g) NTT(F) / R
    modq16::load8<ModQ>(t2, f, n);
    modq16::ntt<ModQ>(t2, logn);
    uint32_t bad = batch_inverse(t2, n, pre);    // R^2 / NTT(f)
    modq16::mul_pointwise<ModQ>(t1, t2, n);      // NTT(g) NTT(F) / NTT(f)
    modq16::intt<ModQ>(t1, logn);                // 2^logn G
    const uint32_t s = inv_n(logn) * ModQ::r % Q;  // mmul by R / 2^logn removes 2^logn
    for (size_t j = 0; j < n; j++) {
        const int32_t v = modq16::to_signed<ModQ>(modq16::mmul<ModQ>(t1[j], s));
        // |v| > 127  <=>  v + 127, taken as unsigned, exceeds 254
        bad |= static_cast<uint32_t>((uint64_t{254} - static_cast<uint32_t>(v + 127)) >> 63);
        G[j] = static_cast<int8_t>(v);
    }
    secure_zero(tmp, 3 * n * sizeof(uint16_t));
    return -static_cast<int>(bad);
}

}  // namespace kv::falcon
