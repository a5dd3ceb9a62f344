// Modular exponentiation for public values: twiddle tables and other
// constants computed at compile time, and run-time constants from public
// exponents and moduli. Square and multiply with a division, so neither
// the exponent nor the base may be secret (the loop follows the exponent's
// bits, and a division's time may depend on its operands); secret bases are
// raised with the Montgomery products of their own arithmetic instead.
#pragma once
#include <cstdint>

namespace kv {

// b^e mod p, for 1 < p < 2^32.
constexpr uint32_t pow_mod(uint64_t b, uint64_t e, uint32_t p) {
    uint64_t r = 1;
    b %= p;
    while (e != 0) {
        if ((e & 1) != 0) r = r * b % p;
        b = b * b % p;
        e >>= 1;
    }
    return static_cast<uint32_t>(r);
}

}  // namespace kv
