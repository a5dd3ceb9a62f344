// Memory model of the NTRU solver (Falcon specification v1.2, section 4.4.3
// realisation of NTRUSolve), evaluated at compile time so that callers can
// size stack areas from it: the limb and prime-count constants the solver's
// buffers are built from, and the worst case over all int8 inputs of every
// level's working set. Internal to components/ntru; ntru.h exposes the result
// as scratch_bytes().
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::ntru {

// Big-integer limbs: 31 value bits in a uint32_t (see bigint.h).
using Limb = uint32_t;
constexpr unsigned kLimbBits = 31;

// Limbs that hold a signed value whose magnitude is below 2^bits.
constexpr size_t limbs_for_bits(unsigned bits) { return bits / kLimbBits + 1; }

// log2(m) for a power of two m (the least r with 2^r >= m otherwise).
constexpr unsigned log2_exact(size_t m) {
    unsigned r = 0;
    while ((size_t{1} << r) < m) r++;
    return r;
}

// Most primes below 2^31 that a residue number system product uses.
constexpr size_t kMaxPrimes = 24;

// Complex value for the floating-point FFT of the Babai rounding.
struct Cplx {
    double re, im;
};

// Reduced F, G may exceed the size of f, g at their level by at most this many
// bits (a proven bound is not available; measured excess for Falcon and HAWK
// keys stays far below). Larger values are treated as failure, which keeps
// the memory bound of scratch_model() valid.
constexpr unsigned kSlackBits = 96;

namespace detail {

// Worst-case coefficient size of the field norm tower for int8 inputs.
constexpr unsigned tower_bits(unsigned logn, unsigned depth) {
    unsigned b = 7;  // -128 <= f_i < 128
    for (unsigned d = 0; d < depth; d++) b = 2 * b + (logn - d) + 1;
    return b;
}

// Bytes of an arena request of count limbs, with its worst alignment padding
// (pieces start at multiples of 32 bytes).
constexpr size_t bytes_of_limbs(size_t count) { return count * sizeof(Limb) + 32; }

// Temporaries of one polynomial product of m coefficients (schoolbook with
// 64-bit sums, or the residue number system with at most kMaxPrimes primes
// and a result of at most 31 * (kMaxPrimes + 2) bits).
constexpr size_t product_temps(size_t m) {
    size_t small = 2 * bytes_of_limbs(m) + 8 * 2 * m + 32;
    size_t rns = (4 + kMaxPrimes) * bytes_of_limbs(m) + bytes_of_limbs(kMaxPrimes + 2) +
                 bytes_of_limbs(kMaxPrimes * kMaxPrimes);
    return small > rns ? small : rns;
}

// Memory model of solve() for degree 2^logn (logn >= 1) and any int8 input:
// the tower of norms, the FFT roots, and the larger of the descent's and the
// ascent's working areas at any level, plus a fixed margin.
constexpr size_t scratch_model_any_input(unsigned logn) {
    size_t n = size_t{1} << logn;
    size_t total = 0;
    for (unsigned d = 0; d <= logn; d++) {
        size_t m = n >> d;
        unsigned b = d == 0 ? 7 : 2 * tower_bits(logn, d - 1) + (logn - d + 1) + 1;
        total += 2 * bytes_of_limbs(m * limbs_for_bits(b));
    }
    total += n * sizeof(Cplx) + 32;
    size_t work = 0;
    for (unsigned d = 0; d <= logn; d++) {
        size_t m = n >> d;
        unsigned bf = tower_bits(logn, d);
        size_t wf = limbs_for_bits(bf);
        // Descent temporaries (field norm of level d into level d+1).
        size_t sw = limbs_for_bits(2 * bf + logn - d + 1);
        size_t norm = 2 * bytes_of_limbs(m / 2 * wf) + 2 * bytes_of_limbs(m / 2 * sw) +
                      2 * bytes_of_limbs(m / 2 * wf) + 2 * bytes_of_limbs(m) + bytes_of_limbs(2 * wf) +
                      product_temps(m);
        // Bottom: extended GCD and the scaled solution.
        size_t W = (bf + 1) / kLimbBits + 2;
        size_t gcd = bytes_of_limbs(W) * 8 + bytes_of_limbs(W + 1) * 3 + 4 * bytes_of_limbs(W + 2);
        // Ascent at level d: previous F', G', unreduced F, G, and the larger of
        // the lift's and Reduce's temporaries.
        size_t asc = 0;
        if (d < logn) {
            unsigned bFp = d + 1 == logn ? tower_bits(logn, d + 1) + 2 + 32 : tower_bits(logn, d + 1) + kSlackBits;
            size_t wFp = limbs_for_bits(bFp);
            unsigned bu = bFp + bf + (logn - d) + 1;
            size_t wU = limbs_for_bits(bu + log2_exact(m) + 4);  // room for Reduce's k*f terms
            size_t pw = limbs_for_bits(bu);
            size_t liftt = 2 * bytes_of_limbs(m / 2 * wf) + 2 * bytes_of_limbs(m / 2 * pw) +
                           bytes_of_limbs(m / 2 * wFp) + bytes_of_limbs(m / 2 * wf) + 2 * bytes_of_limbs(m) +
                           bytes_of_limbs(wFp + wf) + product_temps(m);
            size_t tw = limbs_for_bits(30 + bf + (logn - d) + 1);
            size_t red = 4 * (m / 2 * sizeof(Cplx) + 32) + 8 * m + 32 + bytes_of_limbs(m) + bytes_of_limbs(m * tw) +
                         bytes_of_limbs(m) + bytes_of_limbs(m * wf) + 2 * bytes_of_limbs(m) + bytes_of_limbs(1 + wf) +
                         product_temps(m);
            asc = 2 * bytes_of_limbs(m / 2 * wFp) + 2 * bytes_of_limbs(m * wU) + (liftt > red ? liftt : red);
        }
        size_t here = norm > gcd ? norm : gcd;
        if (asc > here) here = asc;
        if (here > work) work = here;
    }
    return total + 8 + work + 4096;
}

// Working memory of solve() for the keys of Falcon and HAWK: 20 n bytes,
// reached at the two top levels. At the top (degree n), the lift and Reduce
// in single words modulo a prime: F' and G' then the state F, G (4 n), and
// four n-word buffers. One level below (degree n/2): f and g (4 n bytes),
// F and G after the first Babai round, which runs in lifted form (4 n), and
// Reduce's three FFT buffers (12 n) or the exact products k f, k g that
// replace them. Deeper levels and the field norms use less (measured: 20 n
// exactly for random Falcon and HAWK keys and the test vectors' keys, n = 256,
// 512 and 1024). Plus 256 bytes for the arena's alignment, or 1 KiB below
// n = 256, where the deep levels weigh more. A key whose coefficients need a
// limb more somewhere fails cleanly (key generation then draws again).
constexpr size_t scratch_model_keys(unsigned logn) {
    return 20 * (size_t{1} << logn) + (logn >= 8 ? 256 : 1024);
}

}  // namespace detail

}  // namespace kv::ntru
