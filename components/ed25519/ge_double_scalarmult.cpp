// a A + b B (ge_double_scalarmult.h) on the portable representation, the
// dispatcher between it and the x86-64 twin, and the NAF recoding.
#include "components/ed25519/ge_double_scalarmult.h"

#include "components/ed25519/native/x86_64/kernels.h"

namespace kv::ed25519 {
namespace {

#include "components/ed25519/base_tables.inc"

}  // namespace

// Walks the bits from the bottom: where the bit plus the carry from the
// digit below is even the digit is 0; otherwise the w bits from there (plus
// the carry) make an odd digit, taken in (-2^(w-1), 2^(w-1)) with a carry of
// 2^w into the next w bits when negative, and the w - 1 digits above it are
// 0. Variable time (public scalars only).
void wnaf(int8_t naf[kNafDigits], const uint8_t s[32], int w) {
    // The bits of s at pos .. pos + w - 1 (zeros above bit 255).
    auto bits = [s, w](int pos) {
        uint32_t x = 0;
        for (int i = (pos + w - 1) / 8; i >= pos / 8; i--) x = (x << 8) | (i < 32 ? uint32_t{s[i]} : 0u);
        return (x >> (pos % 8)) & ((1u << w) - 1);
    };
    for (int i = 0; i < kNafDigits; i++) naf[i] = 0;
    uint32_t carry = 0;
    for (int pos = 0; pos < kNafDigits;) {
        const uint32_t bit = pos < 256 ? (uint32_t{s[pos / 8]} >> (pos % 8)) & 1u : 0u;
        if (bit == carry) {
            pos++;
            continue;
        }
        int32_t digit = static_cast<int32_t>(bits(pos) + carry);
        carry = 0;
        if (digit >= (1 << (w - 1))) {
            digit -= 1 << w;
            carry = 1;
        }
        naf[pos] = static_cast<int8_t>(digit);
        pos += w;
    }
}

void ge_double_scalarmult_vartime_portable(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]) {
    double_scalarmult_vartime(*r, a, *A, b, kBaseOdd);
}

void ge_double_scalarmult_vartime(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]) {
#if KV_HAVE_AVX2_KERNELS
    if (use_bmi2_adx()) return ge_double_scalarmult_vartime_bmi2(r, a, A, b);
#endif
    ge_double_scalarmult_vartime_portable(r, a, A, b);
}

}  // namespace kv::ed25519
