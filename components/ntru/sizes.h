// Fixed per-level sizes of the NTRU solver for the keys of Falcon and HAWK:
// with them, no size or round count of the solver depends on f and g.
//
// For each key family (degree 2^logn, right-hand side c) and each depth d of
// the norm tower (f_0 = f, f_{d+1} = N(f_d), degree n / 2^d):
//   fg[d]     coefficient bits of f_d and g_d (signed size: -2^b <= v < 2^b);
//             fg[logn] bounds the two resultants that the extended GCD takes.
//             Storage and every loop at depth d use this size; the reduced
//             F_d, G_d of the ascent are stored with fg[d] + kFixedSlackBits.
//   rounds[d] Babai rounds of Reduce at depth d (2 <= d < logn; depth 1 and
//             the top level have their own fixed schedules: one round at a
//             fixed scale at depth 1, see level1.cpp, and a fixed count at
//             the top, see top.cpp).
// A key whose tower or reduced solution exceeds these sizes, or that Reduce
// does not bring within them in the fixed number of rounds, is refused
// (Status::kOverflow) and key generation draws a new f, g; only that verdict
// is made public.
//
// Derivation (measurements: the sizes and round counts of the solver with
// measured sizes, over 400 pairs f, g per family drawn as bench/ntru_bench.cpp
// draws them, before the families' other key checks, so slightly
// pessimistic):
//  * Resultants: |N(f)| at degree 1 is the product of |f(z)| over the n
//    roots z of x^n + 1, at most ||f||^n by the inequality of arithmetic and
//    geometric means (the mean of |f(z)|^2 is ||f||^2). For Falcon, key
//    generation enforces ||(g, -f)||^2 <= 1.17^2 q, so ||f|| < 2^7.02 and the
//    resultant has at most 7.02 n bits (3594 for n = 512, 7189 for 1024); the
//    measured resultants are about 10 % smaller and vary by a few percent, so
//    the table uses the measured maximum plus 2 % and 2 bits, which costs
//    less time than the proven bound and refuses a negligible share of keys
//    (measured maxima: 3237, 2447, 6382 and 5855 bits in table order).
//  * Depth d < logn: f_d has about 2^-(logn - d) of the resultant's bits
//    (each norm doubles the size of the coefficients and halves their count);
//    the table again uses the measured maximum over 400 keys of each family
//    (f, g drawn like key generation does) plus 2 % and 2 bits.
//  * Reduced F_d, G_d exceed the size of f_d, g_d by at most 4 bits in the
//    measurements (the reduced pair is as short as the basis allows): 4 bits
//    of slack on top of fg[d].
//  * Rounds: each Babai round removes about 29 bits (the multiplier k has 29
//    bits), fewer where f f* + g g* is small at some root. The count needed
//    at depth d grows with the size of f_d; its distribution has a long tail
//    (ill-conditioned levels). The table takes 1.3 times the median count
//    measured over 400 keys plus 2: beyond it key generation draws again
//    (test_ntru's redraw test counts it: well under 1 % of the keys of
//    degree 512, a few percent at 1024). At degree 2 (depth logn - 1) k
//    has 50 bits and a round removes about 47: there the count hardly
//    varies (largest measured over 200 keys: 64, 48, 126 and 115 for the
//    four families in table order), and the table takes that plus 2.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::ntru {

constexpr unsigned kFixedSlackBits = 4;

struct FixedSizes {
    unsigned logn;
    int32_t c;
    uint16_t fg[11];
    uint16_t rounds[11];
};

constexpr FixedSizes kFixedSizes[] = {
    // Falcon-512: f, g Gaussian with sigma = 1.17 sqrt(q / 1024), c = q.
    {9, 12289, {7, 15, 29, 57, 111, 217, 424, 835, 1653, 3304, 0}, {0, 0, 3, 5, 8, 16, 31, 68, 66, 0, 0}},
    // HAWK-512: f, g centred binomial (sigma = sqrt(2)), c = 1.
    {9, 1, {7, 12, 22, 44, 86, 167, 324, 637, 1251, 2498, 0}, {0, 0, 3, 5, 7, 12, 24, 64, 50, 0, 0}},
    // Falcon-1024: sigma = 1.17 sqrt(q / 2048), c = q.
    {10, 12289, {7, 14, 28, 57, 111, 219, 425, 832, 1650, 3257, 6512}, {0, 0, 3, 5, 8, 16, 32, 96, 140, 128, 0}},
    // HAWK-1024: centred binomial (sigma = 2), c = 1.
    {10, 1, {7, 13, 26, 51, 102, 199, 390, 765, 1518, 2989, 5975}, {0, 0, 3, 5, 8, 14, 31, 72, 129, 117, 0}},
};

// The fixed sizes for (logn, c), or null for other inputs (which the solver
// handles with measured sizes).
constexpr const FixedSizes *fixed_sizes(unsigned logn, int32_t c) {
    for (const FixedSizes &s : kFixedSizes)
        if (s.logn == logn && s.c == c) return &s;
    return nullptr;
}

}  // namespace kv::ntru
