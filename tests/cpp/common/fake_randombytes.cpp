/*
 * Defines randombytes with results a test can steer, choosing the bytes drawn and the calls that
 * fail. The setters write file-level state that randombytes reads on a draw: the call number
 * decides failure first, then script bytes are used up, and the operating system fills whatever
 * remains. This state outlives a single test, so call rng_reset() before relying on call numbers
 * or counts.
 */
#include "fake_randombytes.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

#include <cstring>
#include <vector>

#include "common/randombytes.h"

namespace {
long g_calls = 0;
size_t g_bytes = 0;
long g_fail_from = -1;
long g_fail_only = -1;
std::vector<uint8_t> g_script;
size_t g_script_pos = 0;

// The operating system's generator, for draws past the script. 0 on success.
int os_random(uint8_t *buf, size_t len) {
#if defined(_WIN32)
    while (len > 0) {
        const ULONG chunk = len > 0x7fffffffu ? 0x7fffffffu : static_cast<ULONG>(len);
        if (BCryptGenRandom(nullptr, buf, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return -1;
        buf += chunk;
        len -= chunk;
    }
#else
    while (len > 0) {
        const ssize_t got = getrandom(buf, len, 0);
        if (got <= 0) return -1;
        buf += got;
        len -= static_cast<size_t>(got);
    }
#endif
    return 0;
}
}  // namespace

namespace kv::test {
void rng_reset() {
    g_calls = 0;
    g_bytes = 0;
    g_fail_from = -1;
    g_fail_only = -1;
    g_script.clear();
    g_script_pos = 0;
}
void rng_fail_from(long n) { g_fail_from = n; }
void rng_fail_only(long n) { g_fail_only = n; }
void rng_script(const uint8_t *bytes, size_t len) {
    g_script.assign(bytes, bytes + len);
    g_script_pos = 0;
}
long rng_calls() { return g_calls; }
size_t rng_bytes() { return g_bytes; }
}  // namespace kv::test

extern "C" int randombytes(uint8_t *buf, size_t len) {
    long n = g_calls++;
    // The number was taken above, so a failing call still counts, while g_bytes and the script
    // position stay where they were.
    if ((g_fail_from >= 0 && n >= g_fail_from) || n == g_fail_only) return -1;
    g_bytes += len;
    size_t i = 0;
    while (i < len && g_script_pos < g_script.size()) buf[i++] = g_script[g_script_pos++];
    return os_random(buf + i, len - i);
}
