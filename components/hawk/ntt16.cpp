// Transforms modulo the 16-bit primes of HAWK signing (see ntt16.h): the
// tables, computed at compile time, the portable kernels and the dispatching
// entry points. The butterfly structure is the one of common/mod31.cpp.
#include "components/hawk/ntt16.h"

#include "common/cpu.h"
#include "common/mod31.h"
#include "components/hawk/native/x86_64/kernels.h"

namespace kv::hawk {
namespace {

constexpr int16_t to_i16(int32_t x) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(x))); }
// Takes x in [0, q): for q = 12289, 6144 stays and 6145 becomes -6144.
constexpr int16_t centered(uint32_t x, uint32_t q) {
    return static_cast<int16_t>(x > q / 2 ? static_cast<int32_t>(x) - static_cast<int32_t>(q) : static_cast<int32_t>(x));
}

constexpr Q16 make_q16(uint32_t q, unsigned lmax, unsigned s) {
    Q16 m{};
    m.q = static_cast<int16_t>(q);
    uint16_t y = 1;  // 1/q mod 2^16 by Newton iteration
    // For odd q, y = 1 is right modulo 2 and each round doubles the number of correct bits: 1, 2,
    // 4, 8, 16.
    for (int i = 0; i < 4; i++) y = static_cast<uint16_t>(y * (2u - q * y));
    m.qinv = static_cast<int16_t>(y);
    // Adding q / 2 rounds to nearest. For q = 12289 and s = 12 this is 21844; s must keep the
    // value below 2^15.
    m.bv = static_cast<int16_t>(((uint32_t{1} << (16 + s)) + q / 2) / q);
    m.bround = static_cast<int16_t>(1u << (15 - s));
    m.lmax = lmax;
    const uint32_t R = (uint32_t{1} << 16) % q;
    auto with_q = [&](int16_t w) { return to_i16(static_cast<int32_t>(static_cast<uint16_t>(w) * uint32_t{y})); };
    for (unsigned logn = 0; logn <= 10; logn++) {
        const uint32_t inv_n = mod31::pow_mod(uint64_t{1} << logn, q - 2, q);
        // One factor R cancels the division by R in mont, the other is the extra R that the
        // inverse transform owes its caller.
        m.scale[logn] = centered(static_cast<uint32_t>(uint64_t{R} * R % q * inv_n % q), q);
        m.scale_q[logn] = with_q(m.scale[logn]);
    }
    uint32_t g = 2;  // the least quadratic non-residue
    while (mod31::pow_mod(g, (q - 1) / 2, q) != q - 1) g++;
    // As g is a non-residue, zeta^(2^lmax) = g^((q - 1) / 2) = -1, so the order is exactly 2^(lmax
    // + 1). This needs 2^(lmax + 1) to divide q - 1: for 12289 and lmax = 10 the exponent is 12288
    // / 2048 = 6.
    const uint32_t zeta = mod31::pow_mod(g, (q - 1) >> (lmax + 1), q);
    const uint32_t order = 2u << lmax;
    for (unsigned k = 0; k < (1u << lmax); k++) {
        unsigned e = 0;
        // Reverses the lmax bits of k: with lmax = 10, k = 1 gives e = 512 and k = 2 gives 256.
        for (unsigned i = 0; i < lmax; i++) e |= ((k >> i) & 1u) << (lmax - 1 - i);
        m.g[k] = centered(static_cast<uint32_t>(uint64_t{mod31::pow_mod(zeta, e, q)} * R % q), q);
        m.ig[k] = centered(static_cast<uint32_t>(uint64_t{mod31::pow_mod(zeta, order - e, q)} * R % q), q);
        m.gq[k] = with_q(m.g[k]);
        m.igq[k] = with_q(m.ig[k]);
    }
    return m;
}

// The 16-bit operations of the AVX2 kernels, lane by lane.
inline int16_t mulhi(int16_t a, int16_t b) { return to_i16((int32_t{a} * b) >> 16); }
inline int16_t mullo(int16_t a, int16_t b) { return to_i16(int32_t{a} * b); }
inline int16_t mulhrs(int16_t a, int16_t b) { return to_i16((int32_t{a} * b + 0x4000) >> 15); }
inline int16_t add16(int16_t a, int16_t b) { return to_i16(int32_t{a} + b); }
inline int16_t sub16(int16_t a, int16_t b) { return to_i16(int32_t{a} - b); }
// a w / R modulo q (wq = w q^-1 mod 2^16).
inline int16_t mont(int16_t a, int16_t w, int16_t wq, const Q16 &m) {
    // Both full products have the same low 16 bits, so subtracting the high halves is exact, with
    // no borrow lost.
    return sub16(mulhi(a, w), mulhi(mullo(a, wq), m.q));
}
// The two high products estimate round(a / q), and that multiple of q is subtracted. For q = 12289
// and a = 10000: mulhi gives 3333, the rounded shift by 12 gives 1, and the result is -2289.
inline int16_t reduce(int16_t a, const Q16 &m) { return sub16(a, mullo(mulhrs(mulhi(a, m.bv), m.bround), m.q)); }

}  // namespace

// The constexpr objects force the tables to be built by the compiler; the exported constants are
// copies of them. Arguments are q, lmax and the Barrett shift s.
constexpr Q16 Q16_25601_VALUE = make_q16(25601, 9, 13);
constexpr Q16 Q16_12289_VALUE = make_q16(12289, 10, 12);
constexpr Q16 Q16_18433_VALUE = make_q16(18433, 10, 12);
const Q16 Q16_25601 = Q16_25601_VALUE;
const Q16 Q16_12289 = Q16_12289_VALUE;
const Q16 Q16_18433 = Q16_18433_VALUE;

void ntt16_portable(int16_t *a, unsigned logn, const Q16 &m) {
    const size_t n = size_t{1} << logn;
    size_t t = n;
    for (size_t groups = 1; groups < n; groups <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0, j1 = 0; i < groups; i++, j1 += t) {
            const int16_t w = m.g[groups + i], wq = m.gq[groups + i];
            for (size_t j = j1; j < j1 + ht; j++) {
                const int16_t u = a[j];
                const int16_t v = mont(a[j + ht], w, wq, m);
                // The sums fit int16 because u was reduced by the layer before: for q = 25601, |u|
                // <= 12801 and |v| <= 15301, together 28102. Dropping a reduction would break this
                // bound for later layers.
                a[j] = reduce(add16(u, v), m);
                a[j + ht] = reduce(sub16(u, v), m);
            }
        }
        t = ht;
    }
}

void intt16_portable(int16_t *a, unsigned logn, const Q16 &m) {
    const size_t n = size_t{1} << logn;
    size_t t = 1;
    for (size_t groups = n; groups > 1; groups >>= 1) {
        const size_t hm = groups >> 1, dt = t << 1;
        for (size_t i = 0, j1 = 0; i < hm; i++, j1 += dt) {
            const int16_t w = m.ig[hm + i], wq = m.igq[hm + i];
            for (size_t j = j1; j < j1 + t; j++) {
                const int16_t u = a[j], v = a[j + t];
                a[j] = reduce(add16(u, v), m);
                // The difference of two reduced values fits int16 unreduced (at most 25602 for q =
                // 25601), but the product can exceed the q/2 + 1 bound, so it is reduced for the
                // next layer.
                a[j + t] = reduce(mont(sub16(u, v), w, wq, m), m);
            }
        }
        t = dt;
    }
    // Each layer doubles the values instead of halving them, so the factor n is removed here at
    // once. No Barrett step follows, which is why outputs are only within (-q, q).
    for (size_t j = 0; j < n; j++) a[j] = mont(a[j], m.scale[logn], m.scale_q[logn], m);
}

void mul_sub16_portable(int16_t *a, const int16_t *b, const int16_t *c, const int16_t *d, size_t n, const Q16 &m) {
    for (size_t i = 0; i < n; i++) {
        // b is data, not a table entry, so its companion b q^-1 mod 2^16 is computed on the spot.
        const int16_t x = mont(a[i], b[i], mullo(b[i], m.qinv), m);
        const int16_t y = mont(c[i], d[i], mullo(d[i], m.qinv), m);
        a[i] = reduce(sub16(x, y), m);
    }
}

void ntt16(int16_t *a, unsigned logn, const Q16 &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return ntt16_avx2(a, logn, m);
#endif
    ntt16_portable(a, logn, m);
}

void intt16(int16_t *a, unsigned logn, const Q16 &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return intt16_avx2(a, logn, m);
#endif
    intt16_portable(a, logn, m);
}

void mul_sub16(int16_t *a, const int16_t *b, const int16_t *c, const int16_t *d, size_t n, const Q16 &m) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return mul_sub16_avx2(a, b, c, d, n, m);
#endif
    mul_sub16_portable(a, b, c, d, n, m);
}

}  // namespace kv::hawk
