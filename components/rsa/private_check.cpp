// Fault check of the private RSA operation (private_check.h): RSAVP1 of
// RFC 8017 section 5.2.2 with BearSSL's br_rsa_i31_public, over n = p·q
// recomputed from the secret key.
#include "components/rsa/private_check.h"

#include <bearssl.h>

#include <cstring>

#include "common/ct.h"
#include "common/ctgrind.h"
#include "common/secure_zero.h"

namespace kv::rsa {
namespace {

constexpr size_t kMaxLimbs = kMaxModulusBytes / 8;  // 32-bit limbs of one F-byte factor

// n[0..2F) <- a·b, big-endian, for F-byte big-endian a and b (F a multiple
// of 4). Schoolbook over 32-bit limbs: the same operations whatever the values.
void multiply(uint8_t *n, const uint8_t *a, const uint8_t *b, size_t F) {
    const size_t k = F / 4;
    uint32_t x[kMaxLimbs], y[kMaxLimbs], z[2 * kMaxLimbs];
    WipeOnExit wipe_x(x, sizeof x), wipe_y(y, sizeof y), wipe_z(z, sizeof z);
    for (size_t i = 0; i < k; i++) {  // limb i is the i-th least significant
        const uint8_t *pa = a + F - 4 * (i + 1), *pb = b + F - 4 * (i + 1);
        x[i] = uint32_t{pa[0]} << 24 | uint32_t{pa[1]} << 16 | uint32_t{pa[2]} << 8 | pa[3];
        y[i] = uint32_t{pb[0]} << 24 | uint32_t{pb[1]} << 16 | uint32_t{pb[2]} << 8 | pb[3];
    }
    for (size_t i = 0; i < 2 * k; i++) z[i] = 0;
    for (size_t i = 0; i < k; i++) {
        uint64_t carry = 0;
        for (size_t j = 0; j < k; j++) {
            const uint64_t t = uint64_t{x[i]} * y[j] + z[i + j] + carry;
            z[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        z[i + k] = static_cast<uint32_t>(carry);
    }
    for (size_t i = 0; i < 2 * k; i++) {
        uint8_t *o = n + 2 * F - 4 * (i + 1);
        o[0] = static_cast<uint8_t>(z[i] >> 24);
        o[1] = static_cast<uint8_t>(z[i] >> 16);
        o[2] = static_cast<uint8_t>(z[i] >> 8);
        o[3] = static_cast<uint8_t>(z[i]);
    }
}

// 0 when x^e mod n == em (n, x, em: L bytes), -1 otherwise.
[[nodiscard]] int raised_equals(const uint8_t *n, const uint8_t *s, const uint8_t *em, size_t L, uint32_t e) {
    uint8_t x[kMaxModulusBytes];
    WipeOnExit wipe_x(x, sizeof x);
    std::memcpy(x, s, L);
    KV_PUBLIC(x, L);  // the signature, about to be released or wiped
    ExponentBytes eb = exponent_bytes(e);
    br_rsa_public_key key{const_cast<uint8_t *>(n), L, eb.bytes, eb.len};
    // BearSSL answers 0 when n has a zero top byte or is even, or x >= n.
    const uint32_t computed = br_rsa_i31_public(x, L, &key);
    const int differs = ct::memcmp_ct(x, em, L);
    int verdict = (computed == 1 && differs == 0) ? 0 : -1;
    KV_PUBLIC(&verdict, sizeof verdict);  // a mismatch is a fault or a key of another exponent, not a secret
    return verdict;
}

}  // namespace

int check_private_result(const Params &p, const uint8_t *s, const uint8_t *em, const uint8_t *sk) {
    const size_t L = p.modulus_bytes(), F = p.field_bytes();
    static_assert(kMaxModulusBytes % 8 == 0);
    if (L > kMaxModulusBytes || F % 4 != 0) return -1;
    uint8_t n[kMaxModulusBytes];
    WipeOnExit wipe_n(n, sizeof n);
    multiply(n, sk, sk + F, F);
    // Declared public: n = p·q is the key's public modulus (for a key whose
    // fields do not belong together it is still no more than the fields'
    // product, and the operation fails below).
    KV_PUBLIC(n, L);
    return raised_equals(n, s, em, L, p.e);
}

}  // namespace kv::rsa
