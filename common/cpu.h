// Run-time choice of the vector kernels: the processor's features, read once
// with cpuid when the library loads (the compiler's builtin on GCC and Clang,
// __cpuidex and _xgetbv under MSVC). Kernels that need AVX2 are compiled with
// per-function target attributes (KV_TARGET_AVX2), never for the whole build,
// so the library runs on every x86-64 processor and picks the portable twin
// where AVX2 is missing. Nothing here reads configuration or the environment:
// the portable path is forced at build time (-DKV_PORTABLE=ON), and test
// builds (KV_TEST_HOOKS) may switch it on for one process.
#pragma once

#if !defined(KV_PORTABLE) && (defined(__x86_64__) || defined(_M_X64)) && \
    (defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER))
#define KV_HAVE_AVX2_KERNELS 1
#else
#define KV_HAVE_AVX2_KERNELS 0
#endif

#if KV_HAVE_AVX2_KERNELS && (defined(__GNUC__) || defined(__clang__))
#define KV_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,pclmul")))
#else
#define KV_TARGET_AVX2
#endif

// The bodies a kernel compiles into itself (a twin built from the same source
// as its portable sibling, a transform's layers): always inlined, so that
// each copy is compiled for its caller's instruction set and keeps its
// operands in registers.
#if defined(__GNUC__) || defined(__clang__)
#define KV_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KV_ALWAYS_INLINE __forceinline
#endif

namespace kv::cpu {

// True when the AVX2 kernels may run: the processor has AVX2, BMI1, BMI2 and
// PCLMULQDQ (which every AVX2 processor has), the operating system saves the
// YMM registers, and the portable path is not forced. Constant for the life
// of the process (except through the test hook).
[[nodiscard]] bool use_avx2();

// True on processors where 256-bit vector shifts by an immediate and vector
// stores share one pipe, one of each per cycle (AMD family 17h: Zen, Zen+,
// Zen 2): kernels dominated by shifts then take another form. Only a choice
// of speed: both forms give the same results.
[[nodiscard]] bool slow_vector_shifts();

#if defined(KV_TEST_HOOKS)
// Test builds only: forces the portable kernels (on = true) or restores the
// detected choice, so one test binary runs its suites on both paths.
void force_portable_for_testing(bool on);
// True when the processor could run the AVX2 kernels (whatever is forced).
[[nodiscard]] bool avx2_detected();
#endif

}  // namespace kv::cpu
