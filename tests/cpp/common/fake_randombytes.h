// Test-only control of randombytes (linked instead of the real one).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::test {
// Forget every setting: draws come from the OS generator and never fail.
void rng_reset();
// Calls are numbered from 0 since the last reset; call number n and every later
// one fail (non-zero result, buffer untouched). n < 0: never fail.
void rng_fail_from(long n);
// Call number n alone fails; the calls after it are served again. n < 0: none.
void rng_fail_only(long n);
// The next draws are served from these bytes, in order, before falling back
// to the OS generator. The bytes are copied.
void rng_script(const uint8_t *bytes, size_t len);
// Number of randombytes calls since the last reset, and bytes handed out.
long rng_calls();
size_t rng_bytes();
}  // namespace kv::test
