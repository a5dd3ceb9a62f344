// Reduction and multiply-add modulo the group order L (RFC 8032 section 5.1)
// with 64-bit limbs and Barrett reduction (Handbook of Applied Cryptography,
// Algorithm 14.42, base b = 2^64, k = 4). No branch depends on the values.
#include "components/ed25519/sc.h"

#include "common/secure_zero.h"
#include "components/ed25519/uint128.h"

namespace kv::ed25519 {
namespace {

constexpr uint64_t kL[4] = {0x5812631a5cf5d3edULL, 0x14def9dea2f79cd6ULL, 0, 0x1000000000000000ULL};
// mu = floor(2^512 / L), 260 bits.
constexpr uint64_t kMu[5] = {0xed9ce5a30a2c131bULL, 0x2106215d086329a7ULL, 0xffffffffffffffebULL,
                             0xffffffffffffffffULL, 0xfULL};

uint64_t load64(const uint8_t *p) {
    uint64_t x = 0;
    for (int j = 7; j >= 0; j--) x = (x << 8) | p[j];
    return x;
}

void store64(uint8_t *p, uint64_t x) {
    for (int j = 0; j < 8; j++) p[j] = static_cast<uint8_t>(x >> (8 * j));
}

// r <- r - L when r >= L, for r < 2^320 held in 5 limbs.
void cond_sub_l(uint64_t r[5]) {
    uint64_t d[5], borrow = 0;
    for (int i = 0; i < 5; i++) {
        const uint64_t li = i < 4 ? kL[i] : 0;
        const uint64_t t = r[i] - li;
        const uint64_t b1 = r[i] < li;
        d[i] = t - borrow;
        borrow = b1 | (t < borrow);
    }
    const uint64_t keep = 0 - borrow;  // all-ones when r < L: keep r
    for (int i = 0; i < 5; i++) r[i] = (r[i] & keep) | (d[i] & ~keep);
    secure_zero(d, sizeof d);
}

// out[0..4) <- x mod L for x < 2^512 in 8 limbs.
void barrett(uint64_t out[4], const uint64_t x[8]) {
    // q1 = floor(x / b^3): limbs 3..7 of x. q3 = floor(q1 mu / b^5).
    uint64_t q2[10] = {};
    for (int i = 0; i < 5; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < 5; j++) {
            u128 t = mul64(x[3 + i], kMu[j]);
            t += q2[i + j];
            t += carry;
            q2[i + j] = lo64(t);
            carry = hi64(t);
        }
        q2[i + 5] = carry;
    }
    const uint64_t *q3 = q2 + 5;
    // r2 = q3 L mod b^5; r = (x mod b^5) - r2 mod b^5.
    uint64_t r2[5] = {};
    for (int i = 0; i < 5; i++) {
        uint64_t carry = 0;
        for (int j = 0; i + j < 5 && j < 4; j++) {
            u128 t = mul64(q3[i], kL[j]);
            t += r2[i + j];
            t += carry;
            r2[i + j] = lo64(t);
            carry = hi64(t);
        }
        if (i + 4 < 5) r2[i + 4] += carry;
    }
    uint64_t r[5], borrow = 0;
    for (int i = 0; i < 5; i++) {
        const uint64_t t = x[i] - r2[i];
        const uint64_t b1 = x[i] < r2[i];
        r[i] = t - borrow;
        borrow = b1 | (t < borrow);
    }
    // Now 0 <= r < 3L (Algorithm 14.42, note 14.44).
    cond_sub_l(r);
    cond_sub_l(r);
    for (int i = 0; i < 4; i++) out[i] = r[i];
    secure_zero(q2, sizeof q2);
    secure_zero(r2, sizeof r2);
    secure_zero(r, sizeof r);
}

}  // namespace

void sc_reduce(uint8_t s[64]) {
    uint64_t x[8], out[4];
    for (int i = 0; i < 8; i++) x[i] = load64(s + 8 * i);
    barrett(out, x);
    for (int i = 0; i < 4; i++) store64(s + 8 * i, out[i]);
    secure_zero(x, sizeof x);
    secure_zero(out, sizeof out);
}

void sc_muladd(uint8_t s[32], const uint8_t a[32], const uint8_t b[32], const uint8_t c[32]) {
    uint64_t al[4], bl[4], x[8] = {}, out[4];
    for (int i = 0; i < 4; i++) {
        al[i] = load64(a + 8 * i);
        bl[i] = load64(b + 8 * i);
        x[i] = load64(c + 8 * i);
    }
    // x = a b + c < 2^512: schoolbook product accumulated onto c.
    for (int i = 0; i < 4; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < 4; j++) {
            u128 t = mul64(al[i], bl[j]);
            t += x[i + j];
            t += carry;
            x[i + j] = lo64(t);
            carry = hi64(t);
        }
        // Propagate into the limbs above (x[i + 4] was only touched by
        // earlier carries, which this one may overflow).
        for (int k = i + 4; k < 8; k++) {
            const uint64_t t = x[k] + carry;
            carry = t < carry;
            x[k] = t;
        }
    }
    barrett(out, x);
    for (int i = 0; i < 4; i++) store64(s + 8 * i, out[i]);
    secure_zero(al, sizeof al);
    secure_zero(bl, sizeof bl);
    secure_zero(x, sizeof x);
    secure_zero(out, sizeof out);
}

}  // namespace kv::ed25519
