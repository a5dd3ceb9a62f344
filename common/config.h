// Build configuration: every KV_* switch of the build, what it does, who sets
// it and its default, and the values derived from the switches and from the
// compiler, computed here once. Sources test the derived values below rather
// than compiler macros (__GNUC__, _MSC_VER, __SIZEOF_INT128__, ...); only
// operating-system macros (_WIN32, __APPLE__) are tested where the system
// interface is used. Switches given on the command line are tested with
// defined(); derived values are always defined, as 0 or 1, and tested with #if.
//
// CMake options (CMakeLists.txt; -D<NAME>=ON/OFF):
//   KV_TESTS       OFF  the GoogleTest suites, the test tools and benches;
//                       also defines KV_TEST_HOOKS for every target.
//   KV_MODULE      ON   the Python extension module (module/kelvarin.cpp).
//   KV_PORTABLE    OFF  only the portable kernels: defines KV_PORTABLE.
//   KV_CTGRIND     OFF  secrets marked for valgrind: defines KV_CTGRIND, and
//                       ctest runs the constant-time tests under valgrind.
//   KV_SANITIZE    OFF  AddressSanitizer + UndefinedBehaviorSanitizer on every
//                       target (the code sees it as KV_ASAN, below).
//   KV_FUZZ        OFF  the libFuzzer targets in fuzz/ (clang), every library
//                       instrumented and sanitized (KV_ASAN, below).
//   KV_BENCH       OFF  the C++ micro-benchmarks without the tests (KV_TESTS
//                       builds them too).
//   KV_COMPONENTS  all  the components built (sha2;ed25519;keccak;mldsa;ntru;
//                       hawk;falcon;rsa); each one built sets KV_WITH_<NAME>.
//   KV_PY_LIMITED_INCLUDE, KV_PY_PYTHON3_LIB   empty: the stable-ABI headers
//                       and python3.dll import library of Windows cross builds.
//   KV_BEARSSL_INCLUDE_DIR, KV_BEARSSL_LIBRARY  found: where BearSSL is.
//   (KV_AVX2_PATHS is derived by CMake, not set: ON when AVX2 kernels are
//   built, and ctest then runs the both-path suites again with --kv-portable.)
//
// Preprocessor switches the build defines (never defined by hand):
//   KV_PORTABLE       (-DKV_PORTABLE=ON; default undefined) no AVX2 kernel is
//                     compiled and nothing is chosen at run time: see
//                     KV_HAVE_AVX2_KERNELS. Results are bit-identical.
//   KV_TEST_HOOKS     (-DKV_TESTS=ON; default undefined) test-only entry points
//                     such as kv::cpu::force_portable_for_testing (common/cpu.h).
//                     Never in the module that ships.
//   KV_CTGRIND        (-DKV_CTGRIND=ON; default undefined) KV_SECRET/KV_PUBLIC
//                     become valgrind client requests (common/ctgrind.h).
//   KV_WITH_<FAMILY>  (CMake, per component in KV_COMPONENTS: ED25519, FALCON,
//                     HAWK, MLDSA, RSA; fuzz/families.h sets all five) on the
//                     targets that list the families: the module, the stack and
//                     residue tests, the module initialisation test.
//   KV_WITH_NTRU      (CMake, when the ntru component is built; public on
//                     kv_falcon) Falcon key generation, which needs the NTRU
//                     solver; without it the key-pair operation fails and the
//                     Falcon tests skip key generation.
//   KV_BENCH_HAWK     (CMake, when hawk is built) HAWK's rows in
//                     bench/kernels_bench.cpp.
//
// Test-only switches that build a library as a compiler without a GNU
// extension would (default undefined; set by CMake on test targets only):
//   KV_NO_INT128        no unsigned __int128 (KV_HAVE_INT128 = 0):
//                       kv_ed25519_no_int128 and kv_falcon_no_gnu_ext.
//   KV_NO_VECTOR_TYPES  no GNU vector types (KV_HAVE_VECTOR_TYPES = 0):
//                       kv_falcon_no_gnu_ext.
//   KV_NO_GNU_ASM       no GNU inline assembly (KV_HAVE_GNU_ASM = 0):
//                       test_common_no_gnu_asm (the value barrier and wipe),
//                       test_ed25519_fe64_c (the four-limb field's C form).
//   They are not KV_PORTABLE: that one removes the AVX2 kernels, these keep
//   them and remove a compiler feature from the portable code.
//
// Environment, read by the tests only (the library reads no environment):
//   KV_SANITIZED=1    set by `make test-sanitize` for ctest and pytest:
//                     long loops shortened, stack-depth measurements skipped.
#pragma once

// GCC or Clang: GNU attributes, builtins and inline assembly.
#if defined(__GNUC__) || defined(__clang__)
#define KV_GNU_C 1
#else
#define KV_GNU_C 0
#endif

// Microsoft's compiler itself (clang-cl is KV_GNU_C): its intrinsics headers
// and cpuid functions.
#if defined(_MSC_VER) && !defined(__clang__)
#define KV_MSVC 1
#else
#define KV_MSVC 0
#endif

// The AVX2 kernels are compiled (x86-64, a compiler that can target AVX2 per
// function, KV_PORTABLE not set); they then run where the processor has AVX2,
// BMI1, BMI2 and PCLMULQDQ (common/cpu.h), the portable twins elsewhere.
#if !defined(KV_PORTABLE) && (defined(__x86_64__) || defined(_M_X64)) && (KV_GNU_C || defined(_MSC_VER))
#define KV_HAVE_AVX2_KERNELS 1
#else
#define KV_HAVE_AVX2_KERNELS 0
#endif

// Marks a function compiled for AVX2 (and BMI1, BMI2, PCLMULQDQ), never the
// whole build; MSVC needs no attribute for intrinsics.
#if KV_HAVE_AVX2_KERNELS && KV_GNU_C
#define KV_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,pclmul")))
#else
#define KV_TARGET_AVX2
#endif

// unsigned __int128 for 64 x 64 -> 128-bit products; else two-word code.
#if defined(__SIZEOF_INT128__) && !defined(KV_NO_INT128)
#define KV_HAVE_INT128 1
#else
#define KV_HAVE_INT128 0
#endif

// GNU vector types (__attribute__((vector_size))) for lane-parallel scalar code.
#if KV_GNU_C && !defined(KV_NO_VECTOR_TYPES)
#define KV_HAVE_VECTOR_TYPES 1
#else
#define KV_HAVE_VECTOR_TYPES 0
#endif

// GNU inline assembly: the optimisation barriers (common/ct.h,
// common/secure_zero.h) and the four-way Keccak rounds; else volatile
// accesses and intrinsics.

// The bodies a kernel compiles into itself (a twin built from the same source
// as its portable sibling, a transform's layers): always inlined, so that
// each copy is compiled for its caller's instruction set and keeps its
// operands in registers.
#if KV_GNU_C
#define KV_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KV_ALWAYS_INLINE __forceinline
#endif

#if KV_GNU_C && !defined(KV_NO_GNU_ASM)
#define KV_HAVE_GNU_ASM 1
#else
#define KV_HAVE_GNU_ASM 0
#endif

// Built with AddressSanitizer (-DKV_SANITIZE=ON, -DKV_FUZZ=ON): frames move to
// its fake stack, so stack measurements are skipped.
#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif
#if !defined(KV_ASAN)
#define KV_ASAN 0
#endif

// Keeps a function's frame out of its callers: the frames of calls made one
// after the other then share the same stack instead of adding up when the
// compiler inlines them into one caller.
#if defined(_MSC_VER)
#define KV_NOINLINE __declspec(noinline)
#else
#define KV_NOINLINE __attribute__((noinline))
#endif
