// Arithmetic in GF(2^255 - 19) on four 64-bit limbs for x86-64 processors
// with BMI2 and ADX: products by mulx with two carry chains (adcx, adox),
// reduced through 2^256 = 38 (mod p). The same operations, under the same
// names, as fe.h offers for the five 51-bit limbs of the portable path, so
// that the group law (ge.h) is written once for both.
//
// An fe64 holds v[0] + 2^64 v[1] + 2^128 v[2] + 2^192 v[3], any value below
// 2^256, not necessarily reduced mod p; every operation accepts any such
// input and returns such an output. Nothing here branches on or indexes by a
// field value.
//
// With GCC and Clang the products are inline assembly (no target attribute
// needed: callers reach them only on processors with BMI2 and ADX, see
// kernels.h); other compilers (MSVC), or KV_NO_GNU_ASM, get the same
// arithmetic in C.
#pragma once
#include <cstdint>

#include "common/config.h"
#include "common/ct.h"
#include "components/ed25519/fe.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#if KV_HAVE_GNU_ASM
#define KV_ED25519_FE64_ASM 1
#else
#define KV_ED25519_FE64_ASM 0
#endif

namespace kv::ed25519 {

struct fe64 {
    uint64_t v[4];
};

namespace fe64_detail {

// (hi, lo) = a * b.
inline uint64_t mul_wide(uint64_t a, uint64_t b, uint64_t *hi) {
#if defined(_MSC_VER) && !defined(__clang__)
    return _umul128(a, b, hi);
#else
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    *hi = static_cast<uint64_t>(p >> 64);
    return static_cast<uint64_t>(p);
#endif
}

// r = a + b + carry_in; returns the carry out.
inline uint64_t add_carry(uint64_t a, uint64_t b, uint64_t carry_in, uint64_t *r) {
    const uint64_t s = a + carry_in;
    const uint64_t c1 = s < carry_in;
    *r = s + b;
    return c1 | (*r < b);
}

// r = a - b - borrow_in; returns the borrow out.
inline uint64_t sub_borrow(uint64_t a, uint64_t b, uint64_t borrow_in, uint64_t *r) {
    const uint64_t d = a - b;
    const uint64_t b1 = a < b;
    *r = d - borrow_in;
    return b1 | (d < borrow_in);
}

// h = r[0..3] + 2^256 r[4..7] reduced below 2^256 (2^256 = 38 mod p).
inline void reduce512(fe64 &h, const uint64_t r[8]) {
    uint64_t lo[4], hi[5], c = 0;
    for (int i = 0; i < 4; i++) lo[i] = mul_wide(r[4 + i], 38, &hi[i + 1]);
    hi[0] = 0;
    // t = r[0..3] + lo + 2^64 hi, five limbs.
    uint64_t t[5];
    for (int i = 0; i < 4; i++) c = add_carry(r[i], lo[i], c, &t[i]);
    t[4] = hi[4] + c;
    c = 0;
    for (int i = 1; i < 4; i++) c = add_carry(t[i], hi[i], c, &t[i]);
    t[4] += c;
    // t[4] <= 39: fold it, then the last carry (at most one more 38).
    c = add_carry(t[0], 38 * t[4], 0, &t[0]);
    for (int i = 1; i < 4; i++) c = add_carry(t[i], 0, c, &t[i]);
    t[0] += (0 - c) & 38;
    for (int i = 0; i < 4; i++) h.v[i] = t[i];
}

}  // namespace fe64_detail

inline void fe_0(fe64 &h) { h = fe64{{0, 0, 0, 0}}; }
inline void fe_1(fe64 &h) { h = fe64{{1, 0, 0, 0}}; }

// h = f + g.
inline void fe_add(fe64 &h, const fe64 &f, const fe64 &g) {
#if KV_ED25519_FE64_ASM
    uint64_t r0, r1, r2, r3, t;
    __asm__(
        "mov %[f0], %[r0]\n\t"
        "add %[g0], %[r0]\n\t"
        "mov %[f1], %[r1]\n\t"
        "adc %[g1], %[r1]\n\t"
        "mov %[f2], %[r2]\n\t"
        "adc %[g2], %[r2]\n\t"
        "mov %[f3], %[r3]\n\t"
        "adc %[g3], %[r3]\n\t"
        // A carry out is 2^256 = 38; adding it back can carry once more,
        // after which r0 is small and the second 38 fits.
        "sbb %[t], %[t]\n\t"
        "and $38, %[t]\n\t"
        "add %[t], %[r0]\n\t"
        "adc $0, %[r1]\n\t"
        "adc $0, %[r2]\n\t"
        "adc $0, %[r3]\n\t"
        "sbb %[t], %[t]\n\t"
        "and $38, %[t]\n\t"
        "add %[t], %[r0]\n\t"
        : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [t] "=&r"(t)
        : [f0] "m"(f.v[0]), [f1] "m"(f.v[1]), [f2] "m"(f.v[2]), [f3] "m"(f.v[3]), [g0] "m"(g.v[0]),
          [g1] "m"(g.v[1]), [g2] "m"(g.v[2]), [g3] "m"(g.v[3])
        : "cc");
    h.v[0] = r0;
    h.v[1] = r1;
    h.v[2] = r2;
    h.v[3] = r3;
#else
    using namespace fe64_detail;
    uint64_t r[4], c = 0;
    for (int i = 0; i < 4; i++) c = add_carry(f.v[i], g.v[i], c, &r[i]);
    // A carry out is 2^256 = 38; adding it back can carry once more, after
    // which r[0] is small and the second 38 fits.
    c = add_carry(r[0], (0 - c) & 38, 0, &r[0]);
    for (int i = 1; i < 4; i++) c = add_carry(r[i], 0, c, &r[i]);
    r[0] += (0 - c) & 38;
    for (int i = 0; i < 4; i++) h.v[i] = r[i];
#endif
}

// h = f - g.
inline void fe_sub(fe64 &h, const fe64 &f, const fe64 &g) {
#if KV_ED25519_FE64_ASM
    uint64_t r0, r1, r2, r3, t;
    __asm__(
        "mov %[f0], %[r0]\n\t"
        "sub %[g0], %[r0]\n\t"
        "mov %[f1], %[r1]\n\t"
        "sbb %[g1], %[r1]\n\t"
        "mov %[f2], %[r2]\n\t"
        "sbb %[g2], %[r2]\n\t"
        "mov %[f3], %[r3]\n\t"
        "sbb %[g3], %[r3]\n\t"
        // A borrow is -2^256 = -38; the same twice over.
        "sbb %[t], %[t]\n\t"
        "and $38, %[t]\n\t"
        "sub %[t], %[r0]\n\t"
        "sbb $0, %[r1]\n\t"
        "sbb $0, %[r2]\n\t"
        "sbb $0, %[r3]\n\t"
        "sbb %[t], %[t]\n\t"
        "and $38, %[t]\n\t"
        "sub %[t], %[r0]\n\t"
        : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [t] "=&r"(t)
        : [f0] "m"(f.v[0]), [f1] "m"(f.v[1]), [f2] "m"(f.v[2]), [f3] "m"(f.v[3]), [g0] "m"(g.v[0]),
          [g1] "m"(g.v[1]), [g2] "m"(g.v[2]), [g3] "m"(g.v[3])
        : "cc");
    h.v[0] = r0;
    h.v[1] = r1;
    h.v[2] = r2;
    h.v[3] = r3;
#else
    using namespace fe64_detail;
    uint64_t r[4], b = 0;
    for (int i = 0; i < 4; i++) b = sub_borrow(f.v[i], g.v[i], b, &r[i]);
    // A borrow is -2^256 = -38; the same twice over.
    b = sub_borrow(r[0], (0 - b) & 38, 0, &r[0]);
    for (int i = 1; i < 4; i++) b = sub_borrow(r[i], 0, b, &r[i]);
    r[0] -= (0 - b) & 38;
    for (int i = 0; i < 4; i++) h.v[i] = r[i];
#endif
}

inline void fe_neg(fe64 &h, const fe64 &f) {
    fe64 z;
    fe_0(z);
    fe_sub(h, z, f);
}

// h = f * g.
inline void fe_mul(fe64 &h, const fe64 &f, const fe64 &g) {
#if KV_ED25519_FE64_ASM
    uint64_t r0, r1, r2, r3, r4, r5, r6, r7, t, u;
    __asm__(
        // Row i adds f[i] * g into r[i..i+4]: the low halves on the CF chain
        // (adcx), the high halves on the OF chain (adox).
        "mov %[f0], %%rdx\n\t"
        "mulx %[g0], %[r0], %[r1]\n\t"
        "mulx %[g1], %[t], %[r2]\n\t"
        "add %[t], %[r1]\n\t"
        "mulx %[g2], %[t], %[r3]\n\t"
        "adc %[t], %[r2]\n\t"
        "mulx %[g3], %[t], %[r4]\n\t"
        "adc %[t], %[r3]\n\t"
        "adc $0, %[r4]\n\t"

        "mov %[f1], %%rdx\n\t"
        "xor %k[r5], %k[r5]\n\t"
        "mulx %[g0], %[t], %[u]\n\t"
        "adcx %[t], %[r1]\n\t"
        "adox %[u], %[r2]\n\t"
        "mulx %[g1], %[t], %[u]\n\t"
        "adcx %[t], %[r2]\n\t"
        "adox %[u], %[r3]\n\t"
        "mulx %[g2], %[t], %[u]\n\t"
        "adcx %[t], %[r3]\n\t"
        "adox %[u], %[r4]\n\t"
        "mulx %[g3], %[t], %[u]\n\t"
        "adcx %[t], %[r4]\n\t"
        "adox %[u], %[r5]\n\t"
        "mov $0, %[t]\n\t"
        "adcx %[t], %[r5]\n\t"

        "mov %[f2], %%rdx\n\t"
        "xor %k[r6], %k[r6]\n\t"
        "mulx %[g0], %[t], %[u]\n\t"
        "adcx %[t], %[r2]\n\t"
        "adox %[u], %[r3]\n\t"
        "mulx %[g1], %[t], %[u]\n\t"
        "adcx %[t], %[r3]\n\t"
        "adox %[u], %[r4]\n\t"
        "mulx %[g2], %[t], %[u]\n\t"
        "adcx %[t], %[r4]\n\t"
        "adox %[u], %[r5]\n\t"
        "mulx %[g3], %[t], %[u]\n\t"
        "adcx %[t], %[r5]\n\t"
        "adox %[u], %[r6]\n\t"
        "mov $0, %[t]\n\t"
        "adcx %[t], %[r6]\n\t"

        "mov %[f3], %%rdx\n\t"
        "xor %k[r7], %k[r7]\n\t"
        "mulx %[g0], %[t], %[u]\n\t"
        "adcx %[t], %[r3]\n\t"
        "adox %[u], %[r4]\n\t"
        "mulx %[g1], %[t], %[u]\n\t"
        "adcx %[t], %[r4]\n\t"
        "adox %[u], %[r5]\n\t"
        "mulx %[g2], %[t], %[u]\n\t"
        "adcx %[t], %[r5]\n\t"
        "adox %[u], %[r6]\n\t"
        "mulx %[g3], %[t], %[u]\n\t"
        "adcx %[t], %[r6]\n\t"
        "adox %[u], %[r7]\n\t"
        "mov $0, %[t]\n\t"
        "adcx %[t], %[r7]\n\t"

        // r[0..3] += 38 r[4..7]; the top word (at most 39) folded again,
        // then the last carry (one more 38, which cannot carry).
        "mov $38, %%edx\n\t"
        "xor %k[t], %k[t]\n\t"
        "mulx %[r4], %[t], %[u]\n\t"
        "adcx %[t], %[r0]\n\t"
        "adox %[u], %[r1]\n\t"
        "mulx %[r5], %[t], %[u]\n\t"
        "adcx %[t], %[r1]\n\t"
        "adox %[u], %[r2]\n\t"
        "mulx %[r6], %[t], %[u]\n\t"
        "adcx %[t], %[r2]\n\t"
        "adox %[u], %[r3]\n\t"
        "mulx %[r7], %[t], %[r4]\n\t"
        "adcx %[t], %[r3]\n\t"
        "mov $0, %[t]\n\t"
        "adox %[t], %[r4]\n\t"
        "adcx %[t], %[r4]\n\t"
        "imul $38, %[r4], %[r4]\n\t"
        "add %[r4], %[r0]\n\t"
        "adc $0, %[r1]\n\t"
        "adc $0, %[r2]\n\t"
        "adc $0, %[r3]\n\t"
        "sbb %[t], %[t]\n\t"
        "and $38, %[t]\n\t"
        "add %[t], %[r0]\n\t"
        : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [r4] "=&r"(r4), [r5] "=&r"(r5),
          [r6] "=&r"(r6), [r7] "=&r"(r7), [t] "=&r"(t), [u] "=&r"(u)
        : [f0] "m"(f.v[0]), [f1] "m"(f.v[1]), [f2] "m"(f.v[2]), [f3] "m"(f.v[3]), [g0] "m"(g.v[0]),
          [g1] "m"(g.v[1]), [g2] "m"(g.v[2]), [g3] "m"(g.v[3])
        : "rdx", "cc");
    h.v[0] = r0;
    h.v[1] = r1;
    h.v[2] = r2;
    h.v[3] = r3;
#else
    using namespace fe64_detail;
    uint64_t r[8] = {};
    for (int i = 0; i < 4; i++) {
        uint64_t c = 0;
        for (int j = 0; j < 4; j++) {
            uint64_t hi;
            const uint64_t lo = mul_wide(f.v[i], g.v[j], &hi);
            uint64_t s;
            const uint64_t c1 = add_carry(r[i + j], lo, 0, &s);
            const uint64_t c2 = add_carry(s, c, 0, &r[i + j]);
            c = hi + c1 + c2;
        }
        r[i + 4] = c;
    }
    reduce512(h, r);
#endif
}

// h = f^2.
inline void fe_sq(fe64 &h, const fe64 &f) {
#if KV_ED25519_FE64_ASM
    uint64_t r0, r1, r2, r3, r4, r5, r6, r7, t, u;
    __asm__(
        // The six cross products f[i] f[j] (i < j) into r1..r6.
        "mov %[f0], %%rdx\n\t"
        "mulx %[f1], %[r1], %[r2]\n\t"
        "mulx %[f2], %[t], %[r3]\n\t"
        "add %[t], %[r2]\n\t"
        "mulx %[f3], %[t], %[r4]\n\t"
        "adc %[t], %[r3]\n\t"
        "adc $0, %[r4]\n\t"
        "mov %[f1], %%rdx\n\t"
        "xor %k[r5], %k[r5]\n\t"
        "mulx %[f2], %[t], %[u]\n\t"
        "adcx %[t], %[r3]\n\t"
        "adox %[u], %[r4]\n\t"
        "mulx %[f3], %[t], %[u]\n\t"
        "adcx %[t], %[r4]\n\t"
        "adox %[u], %[r5]\n\t"
        "mov $0, %[t]\n\t"
        "adcx %[t], %[r5]\n\t"
        "mov %[f2], %%rdx\n\t"
        "mulx %[f3], %[t], %[r6]\n\t"
        "add %[t], %[r5]\n\t"
        "adc $0, %[r6]\n\t"
        // Doubled, then the squares f[i]^2 at r[2i].
        "xor %k[r7], %k[r7]\n\t"
        "add %[r1], %[r1]\n\t"
        "adc %[r2], %[r2]\n\t"
        "adc %[r3], %[r3]\n\t"
        "adc %[r4], %[r4]\n\t"
        "adc %[r5], %[r5]\n\t"
        "adc %[r6], %[r6]\n\t"
        "adc $0, %[r7]\n\t"
        "mov %[f0], %%rdx\n\t"
        "mulx %%rdx, %[r0], %[t]\n\t"
        "add %[t], %[r1]\n\t"
        "mov %[f1], %%rdx\n\t"
        "mulx %%rdx, %[t], %[u]\n\t"
        "adc %[t], %[r2]\n\t"
        "adc %[u], %[r3]\n\t"
        "mov %[f2], %%rdx\n\t"
        "mulx %%rdx, %[t], %[u]\n\t"
        "adc %[t], %[r4]\n\t"
        "adc %[u], %[r5]\n\t"
        "mov %[f3], %%rdx\n\t"
        "mulx %%rdx, %[t], %[u]\n\t"
        "adc %[t], %[r6]\n\t"
        "adc %[u], %[r7]\n\t"

        // Reduction as in fe_mul.
        "mov $38, %%edx\n\t"
        "xor %k[t], %k[t]\n\t"
        "mulx %[r4], %[t], %[u]\n\t"
        "adcx %[t], %[r0]\n\t"
        "adox %[u], %[r1]\n\t"
        "mulx %[r5], %[t], %[u]\n\t"
        "adcx %[t], %[r1]\n\t"
        "adox %[u], %[r2]\n\t"
        "mulx %[r6], %[t], %[u]\n\t"
        "adcx %[t], %[r2]\n\t"
        "adox %[u], %[r3]\n\t"
        "mulx %[r7], %[t], %[r4]\n\t"
        "adcx %[t], %[r3]\n\t"
        "mov $0, %[t]\n\t"
        "adox %[t], %[r4]\n\t"
        "adcx %[t], %[r4]\n\t"
        "imul $38, %[r4], %[r4]\n\t"
        "add %[r4], %[r0]\n\t"
        "adc $0, %[r1]\n\t"
        "adc $0, %[r2]\n\t"
        "adc $0, %[r3]\n\t"
        "sbb %[t], %[t]\n\t"
        "and $38, %[t]\n\t"
        "add %[t], %[r0]\n\t"
        : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [r4] "=&r"(r4), [r5] "=&r"(r5),
          [r6] "=&r"(r6), [r7] "=&r"(r7), [t] "=&r"(t), [u] "=&r"(u)
        : [f0] "m"(f.v[0]), [f1] "m"(f.v[1]), [f2] "m"(f.v[2]), [f3] "m"(f.v[3])
        : "rdx", "cc");
    h.v[0] = r0;
    h.v[1] = r1;
    h.v[2] = r2;
    h.v[3] = r3;
#else
    fe_mul(h, f, f);
#endif
}

// h = f^(2^n), n >= 1.
inline void fe_sqn(fe64 &h, const fe64 &f, int n) {
    fe_sq(h, f);
    while (--n > 0) fe_sq(h, h);
}

// h = 2 f^2.
inline void fe_sq2(fe64 &h, const fe64 &f) {
    fe_sq(h, f);
    fe_add(h, h, h);
}

// f <- g where mask is all-ones, unchanged where it is zero.
inline void fe_cmov(fe64 &f, const fe64 &g, uint64_t mask) {
    for (int i = 0; i < 4; i++) f.v[i] ^= mask & (f.v[i] ^ g.v[i]);
}

// The value of f reduced into [0, p).
inline fe64 fe_canonical(const fe64 &f) {
    using namespace fe64_detail;
    uint64_t r[4], c;
    // Fold bit 255 (2^255 = 19): now r < 2^255 + 19.
    const uint64_t top = f.v[3] >> 63;
    c = add_carry(f.v[0], 19 * top, 0, &r[0]);
    c = add_carry(f.v[1], 0, c, &r[1]);
    c = add_carry(f.v[2], 0, c, &r[2]);
    add_carry(f.v[3] & 0x7fffffffffffffffULL, 0, c, &r[3]);
    // r >= p exactly when r + 19 reaches 2^255; then r - p = r + 19 - 2^255.
    uint64_t s[4];
    c = add_carry(r[0], 19, 0, &s[0]);
    c = add_carry(r[1], 0, c, &s[1]);
    c = add_carry(r[2], 0, c, &s[2]);
    add_carry(r[3], 0, c, &s[3]);
    const uint64_t ge = 0 - (s[3] >> 63);
    s[3] &= 0x7fffffffffffffffULL;
    fe64 out;
    for (int i = 0; i < 4; i++) out.v[i] = ct::select64(ge, s[i], r[i]);
    return out;
}

// The canonical 32-byte little-endian encoding of f.
inline void fe_tobytes(uint8_t s[32], const fe64 &f) {
    const fe64 c = fe_canonical(f);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 8; j++) s[8 * i + j] = static_cast<uint8_t>(c.v[i] >> (8 * j));
}

// 32 little-endian bytes; bit 255 is ignored, the value not reduced.
inline void fe_frombytes(fe64 &h, const uint8_t s[32]) {
    for (int i = 0; i < 4; i++) {
        uint64_t x = 0;
        for (int j = 7; j >= 0; j--) x = (x << 8) | s[8 * i + j];
        h.v[i] = x;
    }
    h.v[3] &= 0x7fffffffffffffffULL;
}

inline int fe_isnegative(const fe64 &f) { return static_cast<int>(fe_canonical(f).v[0] & 1); }

inline int fe_iszero(const fe64 &f) {
    const fe64 c = fe_canonical(f);
    const uint64_t d = c.v[0] | c.v[1] | c.v[2] | c.v[3];
    return static_cast<int>(1 & ~ct::mask_nonzero64(d));
}

// A reduced fe (limbs below 2^51, as the generated constants are) as an
// fe64, at compile time.
constexpr fe64 fe64_pack_reduced(const fe &f) {
    return fe64{{f.v[0] | (f.v[1] << 51), (f.v[1] >> 13) | (f.v[2] << 38), (f.v[2] >> 26) | (f.v[3] << 25),
                 (f.v[3] >> 39) | (f.v[4] << 12)}};
}

// The same field element in the other representation: fe64 <- fe (five
// limbs below 2^63) and fe <- fe64 (limbs below 2^51 + 19).
inline void fe64_from_fe(fe64 &h, const fe &f) {
    using namespace fe64_detail;
    // sum v[i] 2^(51 i) < 2^267: split each limb across the words, then fold
    // the part above 2^256.
    uint64_t w[5] = {0, 0, 0, 0, 0}, c;
    const int shift[5] = {0, 51, 102, 153, 204};
    for (int i = 0; i < 5; i++) {
        const int word = shift[i] / 64, off = shift[i] % 64;
        const uint64_t lo = f.v[i] << off;
        const uint64_t hi = off == 0 ? 0 : f.v[i] >> (64 - off);
        c = add_carry(w[word], lo, 0, &w[word]);
        for (int k = word + 1; k < 5; k++) c = add_carry(w[k], k == word + 1 ? hi : 0, c, &w[k]);
    }
    c = add_carry(w[0], 38 * w[4], 0, &w[0]);
    for (int i = 1; i < 4; i++) c = add_carry(w[i], 0, c, &w[i]);
    w[0] += (0 - c) & 38;
    for (int i = 0; i < 4; i++) h.v[i] = w[i];
}

inline void fe_from_fe64(fe &h, const fe64 &f) {
    const fe64 c = fe_canonical(f);
    constexpr uint64_t m = (uint64_t{1} << 51) - 1;
    h.v[0] = c.v[0] & m;
    h.v[1] = ((c.v[0] >> 51) | (c.v[1] << 13)) & m;
    h.v[2] = ((c.v[1] >> 38) | (c.v[2] << 26)) & m;
    h.v[3] = ((c.v[2] >> 25) | (c.v[3] << 39)) & m;
    h.v[4] = c.v[3] >> 12;
}

}  // namespace kv::ed25519
