// A deliberately simple big-number model for the tests: 512-bit unsigned
// values in 64-bit words, schoolbook products and bit-by-bit reduction.
// Slow and obviously correct; the arithmetic under test is neither.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace kv::test {

// w[0] is the least significant word. A new Big is zero, which the functions below rely on when
// they start from an empty r. Equality covers all 512 bits, so p and 0 differ until both are
// reduced.
struct Big {
    uint64_t w[8] = {};
    bool operator==(const Big &o) const { return std::memcmp(w, o.w, sizeof w) == 0; }
};

inline bool big_ge(const Big &a, const Big &b) {
    // The highest word that differs decides. Equal values count as greater or equal, which lets
    // big_mod turn r == m into 0.
    for (int i = 7; i >= 0; i--)
        if (a.w[i] != b.w[i]) return a.w[i] > b.w[i];
    return true;
}

inline Big big_sub(const Big &a, const Big &b) {
    Big r;
    uint64_t borrow = 0;
    for (int i = 0; i < 8; i++) {
        // A negative difference wraps in 128 bits and sets bit 64: 0 - 1 leaves a word of all ones
        // and borrow 1. The last borrow is dropped, so a < b wraps modulo 2^512.
        const unsigned __int128 d = static_cast<unsigned __int128>(a.w[i]) - b.w[i] - borrow;
        r.w[i] = static_cast<uint64_t>(d);
        borrow = static_cast<uint64_t>(d >> 64) & 1;
    }
    return r;
}

inline Big big_add(const Big &a, const Big &b) {
    Big r;
    unsigned __int128 c = 0;
    for (int i = 0; i < 8; i++) {
        c += static_cast<unsigned __int128>(a.w[i]) + b.w[i];
        r.w[i] = static_cast<uint64_t>(c);
        c >>= 64;
    }
    return r;
}

// Low 512 bits of a * b.
inline Big big_mul(const Big &a, const Big &b) {
    Big r;
    for (int i = 0; i < 8; i++) {
        unsigned __int128 c = 0;
        for (int j = 0; i + j < 8; j++) {
            // This cannot overflow: (2^64 - 1)^2 plus two more terms of 2^64 - 1 is exactly 2^128
            // - 1.
            c += static_cast<unsigned __int128>(a.w[i]) * b.w[j] + r.w[i + j];
            r.w[i + j] = static_cast<uint64_t>(c);
            c >>= 64;
        }
    }
    return r;
}

// a mod m by shift and subtract, one bit at a time (m < 2^511).
inline Big big_mod(const Big &a, const Big &m) {
    Big r;
    for (int bit = 511; bit >= 0; bit--) {
        for (int i = 7; i > 0; i--) r.w[i] = (r.w[i] << 1) | (r.w[i - 1] >> 63);
        r.w[0] = (r.w[0] << 1) | ((a.w[bit / 64] >> (bit % 64)) & 1);
        // r is below m before each step, so after doubling and adding a bit it is below 2m and one
        // subtraction is enough.
        if (big_ge(r, m)) r = big_sub(r, m);
    }
    return r;
}

inline Big big_from_le(const uint8_t *p, size_t n) {
    Big r;
    // ORs bytes into zeroed words, so n may be at most 64.
    for (size_t i = 0; i < n; i++) r.w[i / 8] |= static_cast<uint64_t>(p[i]) << (8 * (i % 8));
    return r;
}

inline void big_to_le(uint8_t *p, size_t n, const Big &a) {
    for (size_t i = 0; i < n; i++) p[i] = static_cast<uint8_t>(a.w[i / 8] >> (8 * (i % 8)));
}

// 2^k.
inline Big big_pow2(int k) {
    Big r;
    r.w[k / 64] = uint64_t{1} << (k % 64);
    return r;
}

inline Big big_small(uint64_t v) {
    Big r;
    r.w[0] = v;
    return r;
}

// p = 2^255 - 19 and L = 2^252 + 27742317777372353535851937790883648493.
inline Big big_p() { return big_sub(big_pow2(255), big_small(19)); }
inline Big big_from_dec(const char *s) {
    Big r;
    // Horner's rule, with no check of the digits: "42" gives 4, then 4 * 10 + 2.
    for (; *s; s++) r = big_add(big_mul(r, big_small(10)), big_small(static_cast<uint64_t>(*s - '0')));
    return r;
}
inline Big big_l() { return big_add(big_pow2(252), big_from_dec("27742317777372353535851937790883648493")); }

inline std::string big_hex(const Big &a) {
    static const char *d = "0123456789abcdef";
    std::string s;
    for (int i = 7; i >= 0; i--)
        for (int j = 60; j >= 0; j -= 4) s += d[(a.w[i] >> j) & 15];
    return s;
}

}  // namespace kv::test
