// Deterministic randombytes for the fuzz targets (fuzz_randombytes.h).
#include "fuzz/fuzz_randombytes.h"

#include "common/randombytes.h"

namespace {
uint64_t g_state = 0;
long g_calls = 0;
long g_fail_from = -1;
}  // namespace

namespace kv::fuzz {
void rng_restart(long fail_from) {
    g_state = 0x6b656c766172696eu;
    g_calls = 0;
    g_fail_from = fail_from;
}
}  // namespace kv::fuzz

extern "C" int randombytes(uint8_t *buf, size_t len) {
    if (g_fail_from >= 0 && g_calls++ >= g_fail_from) return -1;
    // splitmix64: varied bytes, so that rejection loops end.
    for (size_t i = 0; i < len; i++) {
        if (i % 8 == 0) g_state += 0x9e3779b97f4a7c15u;
        uint64_t z = g_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        z ^= z >> 31;
        buf[i] = static_cast<uint8_t>(z >> (8 * (i % 8)));
    }
    return 0;
}
