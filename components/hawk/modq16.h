// Arithmetic modulo q = 61441 (= 30 * 2^11 + 1, prime), the 16-bit NTT prime
// of HAWK signing: w1 = f d1 - g d0 is computed modulo q in 16-bit words,
// which is exact enough (sign.cpp states the bound): every coefficient of
// an accepted w1 is recovered exactly, and every coefficient out of the
// accepted range stays out of it. Residues live in [0, q) as uint16_t;
// Montgomery multiplication with R = 2^16; negacyclic NTT over
// Z_q[x]/(x^n + 1), n = 2^logn <= 1024, in the slot order of
// components/hawk/modp.h. Constant time (no branch or index on values).
//
// Kernel entry points (ntt, intt, mul_pointwise, sub_pointwise, the load8
// widenings and centre_scaled) choose the AVX2 kernels
// (native/x86_64/modq16_kernels.h) where the processor has them and the
// portable twins otherwise; both give identical results.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk::q16 {

inline constexpr uint32_t Q = 61441;
inline constexpr uint32_t QINV = 4097;  // q^-1 mod 2^16
static_assert((Q * QINV) % 65536 == 1);

// Twiddles: gm[k] = zeta^rev10(k) R, igm[k] = zeta^-rev10(k) R (mod q) for a
// primitive 2048-th root zeta; a table serves every logn <= 10. gmq, igmq:
// the same times q^-1 modulo 2^16 (the Montgomery factor of a product by a
// twiddle, ready). scale[logn] = R^2 / 2^logn mod q: for v = intt of slot
// products that each carry 1/R, mmul(v, scale[logn]) is the plain
// coefficient.
struct Tables {
    uint16_t gm[1024], igm[1024], gmq[1024], igmq[1024], scale[11];
};
extern const Tables TABLES;

// a * b / R mod q, for a, b in [0, q).
inline uint32_t mmul(uint32_t a, uint32_t b) {
    const uint32_t z = a * b;
    const uint32_t m = ((z & 0xFFFFu) * QINV) & 0xFFFFu;
    const uint32_t t = (z >> 16) - ((m * Q) >> 16);  // z - m q is a multiple of 2^16
    return t + (Q & (0u - (t >> 31)));
}
inline uint32_t add(uint32_t a, uint32_t b) {
    const uint32_t d = a + b - Q;
    return d + (Q & (0u - (d >> 31)));
}
inline uint32_t sub(uint32_t a, uint32_t b) {
    const uint32_t d = a - b;
    return d + (Q & (0u - (d >> 31)));
}
// Residue of a small signed integer (|x| < q).
inline uint16_t from_signed(int32_t x) {
    const uint32_t v = static_cast<uint32_t>(x);
    return static_cast<uint16_t>(v + (Q & (0u - (v >> 31))));
}
// Representative in (-q/2, q/2] of a residue.
inline int16_t to_signed(uint32_t v) {
    const uint32_t over = 0u - (((Q >> 1) - v) >> 31);  // all-ones when v > q/2
    return static_cast<int16_t>(static_cast<int32_t>(v - (Q & over)));
}

// In-place forward NTT of 2^logn residues (logn <= 10).
void ntt(uint16_t *a, unsigned logn);
// In-place inverse of ntt() up to the factor 2^logn: intt(ntt(a)) = 2^logn a.
void intt(uint16_t *a, unsigned logn);
// The forward NTT with its slot products fused in: ntt_mul is ntt(a) then
// mul_pointwise(a, m, 2^logn); ntt_mul_sub is the same and then
// sub_pointwise(d, a, 2^logn) (the AVX2 kernels apply them as the last
// layers' results leave the registers).
void ntt_mul(uint16_t *a, const uint16_t *m, unsigned logn);
void ntt_mul_sub(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn);
void ntt_mul_portable(uint16_t *a, const uint16_t *m, unsigned logn);
void ntt_mul_sub_portable(uint16_t *a, const uint16_t *m, uint16_t *d, unsigned logn);
// a[i] <- mmul(a[i], b[i]); a[i] <- a[i] - b[i] (i < count).
void mul_pointwise(uint16_t *a, const uint16_t *b, size_t count);
void sub_pointwise(uint16_t *a, const uint16_t *b, size_t count);

void ntt_portable(uint16_t *a, unsigned logn);
void intt_portable(uint16_t *a, unsigned logn);
void mul_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count);
void sub_pointwise_portable(uint16_t *a, const uint16_t *b, size_t count);

// Residues of n signed bytes, widened in place: the bytes lie in the first
// (lower) or the second (upper) half of the 2n-byte area a, which ends up
// holding the n residues. Constant time.
void load8_lower(uint16_t *a, size_t n);
void load8_upper(uint16_t *a, size_t n);
// Residues of n signed bytes src into a (a and src do not overlap).
void load8(uint16_t *a, const int8_t *src, size_t n);

void load8_lower_portable(uint16_t *a, size_t n);
void load8_upper_portable(uint16_t *a, size_t n);
void load8_portable(uint16_t *a, const int8_t *src, size_t n);

// x[i] <- to_signed(mmul(x[i], TABLES.scale[logn])) over the 2^logn words of
// x, written as int16_t: the plain signed coefficients of an intt() output.
void centre_scaled(uint16_t *x, unsigned logn);
void centre_scaled_portable(uint16_t *x, unsigned logn);

// x <- intt(x) scaled back and centred: for x = sum of mmul products of
// forward transforms (each product carries 1/R), writes the signed
// coefficients (in (-q/2, q/2]) over x, as int16_t.
void intt_to_signed(uint16_t *x, unsigned logn);

}  // namespace kv::hawk::q16
