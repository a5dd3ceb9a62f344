// Hex helpers shared by the Ed25519 and SHA-512 tests.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::test {

inline std::vector<uint8_t> from_hex(const std::string &s) {
    // Checked first, because the halved size below would silently drop the last digit of an odd
    // string.
    if (s.size() % 2) throw std::invalid_argument("odd hex length");
    // Accepts both letter cases and throws on anything else, so bad text never becomes a byte.
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("bad hex digit");
    };
    std::vector<uint8_t> out(s.size() / 2);
    // The high digit comes first: "1f" gives 1 * 16 + 15 = 31.
    for (size_t i = 0; i < out.size(); i++) out[i] = static_cast<uint8_t>(nib(s[2 * i]) * 16 + nib(s[2 * i + 1]));
    return out;
}

inline std::string to_hex(const uint8_t *p, size_t n) {
    static const char *d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        // High nibble first and in lower case, the order from_hex reads back.
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

}  // namespace kv::test
