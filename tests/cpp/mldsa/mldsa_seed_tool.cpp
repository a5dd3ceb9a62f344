// Test helper for the Python cross-checks: reads lines "keygen <44|65|87>
// <xi hex>" on stdin and answers each with "<pk hex> <sk hex>" from
// ML-DSA.KeyGen_internal (FIPS 204 Algorithm 6). Not part of the library.
#include <iostream>
#include <string>

#include "tests/cpp/common/hex.h"
#include "tests/cpp/mldsa/sets.h"

int main() {
    std::string op, set, xi_hex;
    while (std::cin >> op >> set >> xi_hex) {
        if (op != "keygen") {
            std::cerr << "unknown operation " << op << "\n";
            return 2;
        }
        const kv::test::MldsaSet &s = kv::test::set_named("ML-DSA-" + set);
        kv::test::Bytes xi = kv::test::unhex(xi_hex);
        if (xi.size() != 32) {
            std::cerr << "xi must be 32 bytes\n";
            return 2;
        }
        kv::test::Bytes pk(s.pk_bytes), sk(s.sk_bytes);
        s.keygen(pk.data(), sk.data(), xi.data());
        std::cout << kv::test::hex(pk) << " " << kv::test::hex(sk) << std::endl;
    }
    return 0;
}
