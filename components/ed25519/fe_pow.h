// Inversion and the square-root exponent in GF(2^255 - 19) by addition chains
// (RFC 8032 section 5.1.3 uses x^((p - 5) / 8) for decoding; 1/x = x^(p - 2)),
// over either field representation (fe, fe64: same operation names).
#pragma once
#include "common/secure_zero.h"

namespace kv::ed25519 {

// Common prefix of both chains: z11 = f^11 and z250 = f^(2^250 - 1).
// zk_0 below stands for f^(2^k - 1).
template <class Fe>
void chain_2_250(Fe &z11, Fe &z250, const Fe &f) {
    Fe t, z9, z5_0, z10_0, z20_0, z50_0, z100_0;
    fe_sq(t, f);             // f^2
    fe_sqn(z9, t, 2);        // f^8
    fe_mul(z9, z9, f);       // f^9
    fe_mul(z11, z9, t);      // f^11
    fe_sq(t, z11);           // f^22
    fe_mul(z5_0, t, z9);     // f^31 = f^(2^5 - 1)
    fe_sqn(t, z5_0, 5);
    fe_mul(z10_0, t, z5_0);
    fe_sqn(t, z10_0, 10);
    fe_mul(z20_0, t, z10_0);
    fe_sqn(t, z20_0, 20);
    fe_mul(t, t, z20_0);     // 2^40 - 1
    fe_sqn(t, t, 10);
    fe_mul(z50_0, t, z10_0);
    fe_sqn(t, z50_0, 50);
    fe_mul(z100_0, t, z50_0);
    fe_sqn(t, z100_0, 100);
    fe_mul(t, t, z100_0);    // 2^200 - 1
    fe_sqn(t, t, 50);
    fe_mul(z250, t, z50_0);  // 2^250 - 1
    secure_zero(&t, sizeof t);
    secure_zero(&z9, sizeof z9);
    secure_zero(&z5_0, sizeof z5_0);
    secure_zero(&z10_0, sizeof z10_0);
    secure_zero(&z20_0, sizeof z20_0);
    secure_zero(&z50_0, sizeof z50_0);
    secure_zero(&z100_0, sizeof z100_0);
}

// h = f^(p - 2) = 1/f (0 for f = 0).
template <class Fe>
void fe_invert_chain(Fe &h, const Fe &f) {
    Fe z11, z250;
    chain_2_250(z11, z250, f);
    fe_sqn(z250, z250, 5);  // f^(2^255 - 32)
    fe_mul(h, z250, z11);   // f^(2^255 - 21) = f^(p - 2)
    secure_zero(&z11, sizeof z11);
    secure_zero(&z250, sizeof z250);
}

// h = f^((p - 5) / 8).
template <class Fe>
void fe_pow22523_chain(Fe &h, const Fe &f) {
    Fe z11, z250;
    chain_2_250(z11, z250, f);
    fe_sqn(z250, z250, 2);  // f^(2^252 - 4)
    fe_mul(h, z250, f);     // f^(2^252 - 3) = f^((p - 5) / 8)
    secure_zero(&z11, sizeof z11);
    secure_zero(&z250, sizeof z250);
}

}  // namespace kv::ed25519
