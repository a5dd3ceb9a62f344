// Hex strings for the tests: decoding of vector fields and encoding of
// results for comparison and messages. Test-only; uses the heap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

using Bytes = std::vector<uint8_t>;

// Bytes of a hex string (digits in either case, two per byte). Throws
// std::invalid_argument on an odd length or a character that is not a digit.
Bytes unhex(std::string_view text);

// Lower-case hex of p[0..n).
std::string hex(const uint8_t *p, size_t n);
std::string hex(const Bytes &b);

}  // namespace kv::test
