// Signed big integers for the NTRU solver: little-endian arrays of 31-bit limbs
// (uint32_t, top bit clear) in two's complement over 31*w bits. All loops run
// over public lengths; signs and magnitudes are handled with masks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/ct.h"
#include "common/ctgrind.h"
#include "components/ntru/scratch_model.h"

namespace kv::ntru {

// Limb, kLimbBits and limbs_for_bits() live in scratch_model.h.
constexpr Limb kLimbMask = 0x7FFFFFFFu;

// Marks a value derived from secret data as public; each call site says why.
template <class T>
inline T declassify(T v) {
    KV_PUBLIC(&v, sizeof v);
    return v;
}

// All-ones when x[0..w) is negative.
inline Limb big_sign(const Limb *x, size_t w) { return 0u - (x[w - 1] >> 30); }

// Limb j of x[0..w), with sign extension beyond w (j public).
inline Limb big_limb(const Limb *x, size_t w, size_t j) { return j < w ? x[j] : (big_sign(x, w) & kLimbMask); }

// dst[0..wd) <- src[0..ws) (sign-extended; truncated when wd < ws, which keeps
// the value when it fits).
inline void big_set(Limb *dst, size_t wd, const Limb *src, size_t ws) {
    Limb s = big_sign(src, ws) & kLimbMask;
    for (size_t j = 0; j < wd; j++) dst[j] = j < ws ? src[j] : s;
}

// dst[0..w) <- v (sign-extended).
inline void big_set_i64(Limb *dst, size_t w, int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    Limb s = static_cast<Limb>(0u - static_cast<Limb>(u >> 63)) & kLimbMask;
    for (size_t j = 0; j < w; j++) {
        if (j < 3) {
            dst[j] = static_cast<Limb>(u) & kLimbMask;
            u = static_cast<uint64_t>(static_cast<int64_t>(u) >> 31);
        } else {
            dst[j] = s;
        }
    }
}

// mag[0..w) <- |x[0..w)|; returns the sign mask of x.
inline Limb big_abs(Limb *mag, const Limb *x, size_t w) {
    Limb s = big_sign(x, w);
    Limb cc = s & 1;
    for (size_t j = 0; j < w; j++) {
        Limb t = ((x[j] ^ s) & kLimbMask) + cc;
        mag[j] = t & kLimbMask;
        cc = t >> 31;
    }
    return s;
}

// acc[0..wa) += (neg ? -1 : 1) * p[0..wp) where p is unsigned (wp <= wa) and
// neg is a mask; arithmetic modulo 2^(31*wa).
inline void big_add_signed(Limb *acc, size_t wa, const Limb *p, size_t wp, Limb neg) {
    Limb cc = neg & 1;
    Limb nm = neg & kLimbMask;
    for (size_t j = 0; j < wa; j++) {
        Limb pj = j < wp ? p[j] : 0;
        Limb t = acc[j] + (pj ^ nm) + cc;
        acc[j] = t & kLimbMask;
        cc = t >> 31;
    }
}

// p[0..wa+wb) <- a[0..wa) * b[0..wb), unsigned.
inline void big_mul_unsigned(Limb *p, const Limb *a, size_t wa, const Limb *b, size_t wb) {
    for (size_t j = 0; j < wa + wb; j++) p[j] = 0;
    for (size_t i = 0; i < wa; i++) {
        uint64_t ai = a[i];
        uint64_t cc = 0;
        for (size_t j = 0; j < wb; j++) {
            uint64_t z = ai * b[j] + p[i + j] + cc;
            p[i + j] = static_cast<Limb>(z) & kLimbMask;
            cc = z >> 31;
        }
        p[i + wb] = static_cast<Limb>(cc);
    }
}

// Bit length of a 31-bit value (0 for 0), without branches.
inline unsigned bitlen31(Limb x) {
    unsigned r = 0;
    for (unsigned k = 16; k >= 1; k >>= 1) {
        Limb hi = x >> k;
        Limb m = ct::mask_nonzero32(hi);
        r += k & m;
        x = ct::select32(m, hi, x);
    }
    return r + (x & 1);
}

// OR-accumulates |x| (one's complement for negatives, which has the same bit
// length as the magnitude up to one) into acc[0..w): after all coefficients,
// bitlen(acc) bounds every magnitude's bit length.
inline void big_or_mag(Limb *acc, const Limb *x, size_t w) {
    Limb s = big_sign(x, w) & kLimbMask;
    for (size_t j = 0; j < w; j++) acc[j] |= x[j] ^ s;
}

// Bit length of the unsigned value acc[0..w), constant time in the value.
inline unsigned big_bitlen(const Limb *acc, size_t w) {
    unsigned r = 0;
    for (size_t j = 0; j < w; j++) {
        Limb nz = ct::mask_nonzero32(acc[j]);
        r = ct::select32(nz, static_cast<Limb>(kLimbBits * j + bitlen31(acc[j])), r);
    }
    return r;
}

// floor(x / 2^e) for x[0..w) with |x| < 2^(e+62); e public.
inline int64_t big_shr_i64(const Limb *x, size_t w, unsigned e) {
    size_t q = e / kLimbBits;
    unsigned r = e % kLimbBits;
    uint64_t v = 0;
    for (unsigned k = 0; k < 4; k++) {
        uint64_t l = big_limb(x, w, q + k);
        int sh = static_cast<int>(kLimbBits * k) - static_cast<int>(r);
        if (sh < 0) v |= l >> (-sh);
        else if (sh < 64) v |= l << sh;
    }
    return static_cast<int64_t>(v);
}

}  // namespace kv::ntru

namespace kv::ntru {

// acc[0..wa) += (neg ? -x : x) for a signed x[0..wx) (sign-extended); neg is a
// mask; arithmetic modulo 2^(31*wa).
inline void big_add_twos(Limb *acc, size_t wa, const Limb *x, size_t wx, Limb neg) {
    Limb cc = neg & 1;
    Limb nm = neg & kLimbMask;
    Limb sx = big_sign(x, wx) & kLimbMask;
    for (size_t j = 0; j < wa; j++) {
        Limb xj = j < wx ? x[j] : sx;
        Limb t = acc[j] + (xj ^ nm) + cc;
        acc[j] = t & kLimbMask;
        cc = t >> 31;
    }
}

}  // namespace kv::ntru
