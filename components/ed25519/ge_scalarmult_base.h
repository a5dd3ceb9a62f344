// Fixed-base multiplication a B on edwards25519 in constant time, over either
// field representation: signed radix-16 digits of a, with a table of
// j 256^i B (j = 1..8, i = 0..31) read by masked selection, so that neither
// branches nor addresses depend on a.
#pragma once
#include <cstdint>

#include "common/secure_zero.h"
#include "components/ed25519/ge.h"

// No-alias qualifier (the compilers' common extension).
#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
#define KV_RESTRICT __restrict
#else
#define KV_RESTRICT
#endif

namespace kv::ed25519 {

// a = sum e[i] 16^i with -8 <= e[i] <= 8 (e[63] <= 8 needs a[31] <= 127).
inline void radix16_digits(int8_t e[64], const uint8_t a[32]) {
    for (int i = 0; i < 32; i++) {
        e[2 * i] = static_cast<int8_t>(a[i] & 15);
        e[2 * i + 1] = static_cast<int8_t>(a[i] >> 4);
    }
    int8_t carry = 0;
    for (int i = 0; i < 63; i++) {
        e[i] = static_cast<int8_t>(e[i] + carry);
        carry = static_cast<int8_t>((e[i] + 8) >> 4);
        e[i] = static_cast<int8_t>(e[i] - carry * 16);
    }
    e[63] = static_cast<int8_t>(e[63] + carry);
}

// t <- b row[b - 1] for a digit -8 <= b <= 8 (0 gives the identity), reading
// all eight entries of the row. t and row never overlap (KV_RESTRICT lets
// the compiler keep t in registers through the scan).
template <class Fe>
void select_row(GePrecomp<Fe> &KV_RESTRICT t, const GePrecomp<Fe> *KV_RESTRICT row, int8_t b) {
    const int32_t bi = b;
    const int32_t sign = bi >> 31;                 // -1 when b < 0, else 0
    const uint32_t babs = static_cast<uint32_t>((bi ^ sign) - sign);
    ge_precomp_0(t);
    for (uint32_t j = 0; j < 8; j++) {
        const uint64_t m = 0 - static_cast<uint64_t>(ct::mask_eq32(babs, j + 1) & 1);
        fe_cmov(t.yplusx, row[j].yplusx, m);
        fe_cmov(t.yminusx, row[j].yminusx, m);
        fe_cmov(t.xy2d, row[j].xy2d, m);
    }
    // -P = (y - x, y + x, -2 d x y) in this form.
    GePrecomp<Fe> minus;
    minus.yplusx = t.yminusx;
    minus.yminusx = t.yplusx;
    fe_neg(minus.xy2d, t.xy2d);
    const uint64_t neg = 0 - static_cast<uint64_t>(static_cast<uint32_t>(sign) & 1);
    fe_cmov(t.yplusx, minus.yplusx, neg);
    fe_cmov(t.yminusx, minus.yminusx, neg);
    fe_cmov(t.xy2d, minus.xy2d, neg);
    secure_zero(&minus, sizeof minus);
}

// h = a B with table[i][j] = (j + 1) 256^i B; select(t, table[i], digit)
// picks an entry as select_row does.
template <class Fe, class Select>
void scalarmult_base(GeP3<Fe> &h, const uint8_t a[32], const GePrecomp<Fe> (*table)[8], Select &&select) {
    int8_t e[64];
    radix16_digits(e, a);
    // a B = sum_i e[2i] 256^i B + 16 sum_i e[2i+1] 256^i B.
    GeP1P1<Fe> r;
    GeP2<Fe> s;
    GePrecomp<Fe> t;
    ge_p3_0(h);
    for (int i = 1; i < 64; i += 2) {
        select(t, table[i / 2], e[i]);
        ge_madd(r, h, t);
        ge_p1p1_to_p3(h, r);
    }
    ge_p3_dbl(r, h);
    ge_p1p1_to_p2(s, r);
    ge_p2_dbl(r, s);
    ge_p1p1_to_p2(s, r);
    ge_p2_dbl(r, s);
    ge_p1p1_to_p2(s, r);
    ge_p2_dbl(r, s);
    ge_p1p1_to_p3(h, r);
    for (int i = 0; i < 64; i += 2) {
        select(t, table[i / 2], e[i]);
        ge_madd(r, h, t);
        ge_p1p1_to_p3(h, r);
    }
    secure_zero(e, sizeof e);
    secure_zero(&r, sizeof r);
    secure_zero(&s, sizeof s);
    secure_zero(&t, sizeof t);
}

}  // namespace kv::ed25519
