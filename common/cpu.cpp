// Processor feature detection for the run-time choice of kernels (see cpu.h).
#include "common/cpu.h"

#if KV_HAVE_AVX2_KERNELS && KV_MSVC
#include <immintrin.h>
#include <intrin.h>
#endif

namespace kv::cpu {
namespace {

bool detect_avx2() {
#if !KV_HAVE_AVX2_KERNELS
    return false;
#elif KV_MSVC
    int r[4];
    __cpuid(r, 0);
    if (r[0] < 7) return false;
    __cpuid(r, 1);
    const bool osxsave = (r[2] >> 27) & 1, avx = (r[2] >> 28) & 1, pclmul = (r[2] >> 1) & 1;
    if (!osxsave || !avx || !pclmul) return false;
    // XCR0 bits 1 and 2: the OS saves the XMM and YMM registers.
    if ((_xgetbv(0) & 6) != 6) return false;
    __cpuidex(r, 7, 0);
    const bool avx2 = (r[1] >> 5) & 1, bmi1 = (r[1] >> 3) & 1, bmi2 = (r[1] >> 8) & 1;
    return avx2 && bmi1 && bmi2;
#else
    // The builtins check the OS support of the YMM state as well.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("pclmul");
#endif
}

bool detect_slow_vector_shifts() {
#if !KV_HAVE_AVX2_KERNELS
    return false;
#elif KV_MSVC
    int r[4];
    __cpuid(r, 0);
    // "AuthenticAMD" in ebx, edx, ecx.
    if (r[1] != 0x68747541 || r[3] != 0x69746e65 || r[2] != 0x444d4163) return false;
    __cpuid(r, 1);
    const int family = ((r[0] >> 8) & 0xf) + ((r[0] >> 20) & 0xff);
    return family == 0x17;
#else
    __builtin_cpu_init();
    return __builtin_cpu_is("amdfam17h");
#endif
}

// Read once, when the library loads.
const bool g_detected = detect_avx2();
const bool g_slow_vector_shifts = detect_slow_vector_shifts();

#if defined(KV_TEST_HOOKS)
bool g_forced_portable = false;
#endif

}  // namespace

bool use_avx2() {
#if defined(KV_TEST_HOOKS)
    if (g_forced_portable) return false;
#endif
    return g_detected;
}

bool slow_vector_shifts() { return g_slow_vector_shifts; }

#if defined(KV_TEST_HOOKS)
void force_portable_for_testing(bool on) { g_forced_portable = on; }
bool avx2_detected() { return g_detected; }
#endif

}  // namespace kv::cpu
