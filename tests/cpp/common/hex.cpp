// Hex strings for the tests (see hex.h).
#include "tests/cpp/common/hex.h"

#include <stdexcept>

namespace kv::test {

namespace {

int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(std::string("hex: bad digit '") + c + "'");
}

}  // namespace

Bytes unhex(std::string_view text) {
    // Checked first because size() / 2 below would drop the last digit of an odd text. Empty text
    // passes and gives no bytes.
    if (text.size() % 2) throw std::invalid_argument("hex: odd length " + std::to_string(text.size()));
    Bytes out(text.size() / 2);
    // The first digit of a pair is the high one: "a7" gives 10 * 16 + 7 = 167.
    for (size_t i = 0; i < out.size(); i++)
        out[i] = static_cast<uint8_t>(nibble(text[2 * i]) * 16 + nibble(text[2 * i + 1]));
    return out;
}

std::string hex(const uint8_t *p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; i++) {
        // Both nibbles are written even when zero, so 0x0f becomes "0f".
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string hex(const Bytes &b) { return hex(b.data(), b.size()); }

}  // namespace kv::test
