// Arithmetic modulo a 16-bit NTT prime q (q = 1 mod 2048, q < 2^16), shared
// by Falcon (q = 12289: the public key h = g / f, the recomputation of G,
// verification's s2 h) and HAWK signing (q = 61441: w1 = f d1 - g d0).
// Residues live in [0, q) as uint16_t; Montgomery multiplication with
// R = 2^16; the negacyclic NTT over Z_q[x]/(x^n + 1), n = 2^logn <= 1024.
// Constant time: no branch or index on values.
//
// A modulus is a type, Modulus<q, zeta>, and every function here a template
// on it; a scheme instantiates them for its modulus, once: the dispatchers
// and portable twins in the file that includes common/modq16_impl.h
// (KV_MODQ16_INSTANTIATE), the AVX2 twins in a file of its native/x86_64/
// that includes common/native/x86_64/modq16_avx2.h
// (KV_MODQ16_INSTANTIATE_AVX2).
//
// The dispatched operations (ntt, intt, ntt_mul, ntt_mul_sub, mul_pointwise,
// sub_pointwise, load8, load8_lower, load8_upper, centre_scaled) choose the
// AVX2 twins where the processor has them and the sizes suit them, the
// portable twins otherwise; both give identical results (the twins and
// their bounds: common/native/x86_64/kernels.h).
//
// NTT order: for a primitive 2048-th root of unity zeta, the output slot k
// holds a(zeta_n^(2 rev(k) + 1)), zeta_n = zeta^(1024 / n) and rev the
// reversal of logn bits. Twiddles: gm[k] = zeta^rev10(k) R and
// igm[k] = zeta^-rev10(k) R; a table serves every logn <= 10 (only its
// first 2^logn entries are read).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/pow_mod.h"

namespace kv::modq16 {

// The modulus q and zeta, a primitive 2048-th root of unity modulo q.
template <uint32_t Q, uint32_t ZETA>
struct Modulus {
    static_assert(Q < 65536 && Q % 2048 == 1, "q < 2^16 with q = 1 mod 2048");
    static_assert(pow_mod(ZETA, 1024, Q) == Q - 1, "zeta is a primitive 2048-th root of unity");
    static constexpr uint32_t q = Q;
    static constexpr uint32_t zeta = ZETA;
    // q^-1 mod 2^16 (Newton's iteration: each step doubles the exact bits).
    static constexpr uint32_t qinv = [] {
        uint32_t y = Q;  // q q = 1 mod 8
        for (int i = 0; i < 4; i++) y = (y * (2u - Q * y)) & 0xFFFFu;
        return y;
    }();
    static_assert(Q * qinv % 65536 == 1);
    static constexpr uint32_t r = 65536 % Q;  // R mod q: 1 in Montgomery form
};

// a * b / R mod q, for a, b in [0, q).
template <class M>
inline uint32_t mmul(uint32_t a, uint32_t b) {
    const uint32_t z = a * b;
    const uint32_t m = ((z & 0xFFFFu) * M::qinv) & 0xFFFFu;
    const uint32_t t = (z >> 16) - ((m * M::q) >> 16);  // z - m q is a multiple of 2^16
    return t + (M::q & (0u - (t >> 31)));
}
// a + b mod q, a - b mod q for a, b in [0, q).
template <class M>
inline uint32_t add(uint32_t a, uint32_t b) {
    const uint32_t d = a + b - M::q;
    return d + (M::q & (0u - (d >> 31)));
}
template <class M>
inline uint32_t sub(uint32_t a, uint32_t b) {
    const uint32_t d = a - b;
    return d + (M::q & (0u - (d >> 31)));
}
// Residue of a small signed integer (|x| < q).
template <class M>
inline uint16_t from_signed(int32_t x) {
    const uint32_t v = static_cast<uint32_t>(x);
    return static_cast<uint16_t>(v + (M::q & (0u - (v >> 31))));
}
// Representative in (-q/2, q/2] of a residue.
template <class M>
inline int16_t to_signed(uint32_t v) {
    const uint32_t over = 0u - (((M::q >> 1) - v) >> 31);  // all-ones when v > q/2
    return static_cast<int16_t>(static_cast<int32_t>(v - (M::q & over)));
}
// The Montgomery inverse R^2 / x (mmul(x, inverse(x)) = R, the Montgomery
// form of 1), as x^(q-2) through Montgomery products: the exponent is
// public, the base may be secret. 0 for x = 0.
template <class M>
inline uint32_t inverse(uint32_t x) {
    uint32_t r = M::r, b = x;
    for (uint32_t e = M::q - 2; e != 0; e >>= 1) {
        if ((e & 1) != 0) r = mmul<M>(r, b);
        b = mmul<M>(b, b);
    }
    return r;
}

// Twiddles as above; gmq, igmq: the same times q^-1 modulo 2^16 (the
// Montgomery factor of a product by a twiddle, ready). scale[logn] =
// R^2 / 2^logn mod q: for v = intt of slot products that each carry 1/R,
// mmul(v, scale[logn]) is the plain coefficient.
struct Tables {
    uint16_t gm[1024], igm[1024], gmq[1024], igmq[1024], scale[11];
};

template <class M>
constexpr Tables make_tables() {
    constexpr uint32_t Q = M::q, R = M::r;
    Tables t{};
    for (unsigned k = 0; k < 1024; k++) {
        unsigned e = 0;  // rev10(k)
        for (int i = 0; i < 10; i++) e |= ((k >> i) & 1u) << (9 - i);
        t.gm[k] = static_cast<uint16_t>(uint64_t{pow_mod(M::zeta, e, Q)} * R % Q);
        t.igm[k] = static_cast<uint16_t>(uint64_t{pow_mod(M::zeta, 2048 - e, Q)} * R % Q);
        t.gmq[k] = static_cast<uint16_t>(t.gm[k] * M::qinv);
        t.igmq[k] = static_cast<uint16_t>(t.igm[k] * M::qinv);
    }
    for (unsigned logn = 0; logn <= 10; logn++) {
        const uint64_t inv_n = pow_mod(uint64_t{1} << logn, Q - 2, Q);
        t.scale[logn] = static_cast<uint16_t>(inv_n * R % Q * R % Q);
    }
    return t;
}

template <class M>
inline constexpr Tables TABLES = make_tables<M>();

// In-place forward NTT of 2^logn residues (logn <= 10).
template <class M>
void ntt(uint16_t *a, unsigned logn);
// In-place inverse of ntt() up to the factor 2^logn: intt(ntt(a)) = 2^logn a.
template <class M>
void intt(uint16_t *a, unsigned logn);
// The forward NTT with its slot products fused in: ntt_mul is ntt(a) then
// mul_pointwise(a, m, 2^logn); ntt_mul_sub is the same and then
// sub_pointwise(d, a, 2^logn) (the AVX2 twins apply them as the last
// layers' results leave the registers).
template <class M>
void ntt_mul(uint16_t *a, const uint16_t *m, unsigned logn);
template <class M>
void ntt_mul_sub(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn);
// a[i] <- mmul(a[i], b[i]); a[i] <- a[i] - b[i] (i < count).
template <class M>
void mul_pointwise(uint16_t *a, const uint16_t *b, size_t count);
template <class M>
void sub_pointwise(uint16_t *a, const uint16_t *b, size_t count);

// Residues of n signed bytes src into a (a and src do not overlap).
template <class M>
void load8(uint16_t *a, const int8_t *src, size_t n);
// The same, in place: the bytes lie in the first (lower) or the second
// (upper) half of the 2n-byte area a, which ends up holding the n residues.
template <class M>
void load8_lower(uint16_t *a, size_t n);
template <class M>
void load8_upper(uint16_t *a, size_t n);

// x[i] <- to_signed(mmul(x[i], TABLES.scale[logn])) over the 2^logn words of
// x, written as int16_t: the plain signed coefficients of an intt() output
// of slot products.
template <class M>
void centre_scaled(uint16_t *x, unsigned logn);

// x <- intt(x) scaled back and centred: for x = a sum of mmul products of
// forward transforms (each product carries 1/R), writes the signed
// coefficients (in (-q/2, q/2]) over x, as int16_t.
template <class M>
void intt_to_signed(uint16_t *x, unsigned logn);

}  // namespace kv::modq16
