// The only source of randomness in the library: the operating system's
// preferred cryptographic generator, one system call (loop) per request.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {
// Fills buf[0..len) with random bytes. Returns 0 on success, non-zero when
// the generator failed; the buffer must then not be used.
[[nodiscard]] int randombytes(uint8_t *buf, size_t len);
}
