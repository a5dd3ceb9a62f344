// The tables of common/mod31_tables.h, computed at compile time from a
// primitive 2048-th root of unity of each prime.
#include "common/mod31_tables.h"

namespace kv::mod31 {
namespace {

// Computes each table entry by its own exponentiation, a cost paid only in the compiler; the
// exported objects are copies of the finished constants.
constexpr unsigned rev10(unsigned k) {
    unsigned r = 0;
    for (int i = 0; i < 10; i++) r |= ((k >> i) & 1u) << (9 - i);
    return r;
}

constexpr PrimeTables make_tables(uint32_t p) {
    PrimeTables m{};
    // Assigns only the base part; the arrays stay zero until the loops below fill them.
    static_cast<Prime &>(m) = make_prime(p);
    const uint32_t R = m.one;
    const uint32_t zeta = root_2048(p);
    for (unsigned k = 0; k < 1024; k++) {
        const unsigned e = rev10(k);
        m.gm[k] = static_cast<uint32_t>(static_cast<uint64_t>(pow_mod(zeta, e, p)) * R % p);
        // zeta^2048 = 1, so the exponent 2048 - e stands for -e; e = 0 gives 1.
        m.igm[k] = static_cast<uint32_t>(static_cast<uint64_t>(pow_mod(zeta, 2048 - e, p)) * R % p);
    }
    for (unsigned logn = 0; logn <= 10; logn++) {
        // Inverse by Fermat's little theorem, which needs p prime.
        const uint32_t inv_n = pow_mod(uint64_t{1} << logn, p - 2, p);
        m.ninv[logn] = static_cast<uint32_t>(static_cast<uint64_t>(inv_n) * R % p);
    }
    return m;
}

constexpr PrimeTables PRIME1_VALUE = make_tables(2147473409u);
constexpr PrimeTables PRIME2_VALUE = make_tables(2147389441u);

}  // namespace

const PrimeTables PRIME1 = PRIME1_VALUE;
const PrimeTables PRIME2 = PRIME2_VALUE;

}  // namespace kv::mod31
