// The harness of every twin test: a vector kernel (op_avx2, op_bmi2, listed
// with its bounds in the component's native/x86_64/kernels.h) against its
// portable twin (op_portable), bit for bit.
//
// KV_TWIN_TEST(Suite, Name) { body } defines a test whose body calls the
// vector twins. Where they cannot run, the test is skipped, visibly, with
// the reason: the build has no vector kernels (-DKV_PORTABLE=ON, or not
// x86-64), or this processor lacks the features the kernels need. The body
// is a template that only builds with vector kernels instantiate, so it may
// name the vector twins (declared on every build, defined only where built).
// The dispatchers (op) are checked against the portable twins by ordinary
// tests, which ctest runs on both kernel paths.
//
// cases() gives the inputs every twin test runs over: zeros, impulses (one
// nonzero value at each position), the extremes of the input bounds and
// random values within them.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "common/cpu.h"

namespace kv::twins {

// True where the vector twins are built (KV_HAVE_AVX2_KERNELS).
inline constexpr bool BUILT = KV_HAVE_AVX2_KERNELS != 0;

// Why the vector twins cannot run here, or nullptr when they can.
inline const char *unavailable() {
#if KV_HAVE_AVX2_KERNELS
    if (!cpu::avx2_detected()) return "this processor lacks AVX2, BMI1/BMI2 or PCLMULQDQ: the vector twins cannot run";
    return nullptr;
#else
    return "built without vector kernels (-DKV_PORTABLE=ON, or not x86-64): no twins to compare";
#endif
}

// Inputs of len values within [lo, hi] (lo <= 0 <= hi): all zero; one
// impulse of 1, lo and hi (those that are nonzero) at each position below
// impulses_below, zero elsewhere; all lo, all hi, and lo and hi alternating;
// then `randoms` vectors of uniform values (seeded: the same every run).
template <class T>
std::vector<std::vector<T>> cases(size_t len, T lo, T hi, uint64_t seed, int randoms = 20,
                                  size_t impulses_below = SIZE_MAX) {
    std::vector<std::vector<T>> out;
    out.emplace_back(len, T{0});
    std::vector<T> spikes;
    for (T v : {T{1}, lo, hi}) {
        bool seen = v == T{0} || v < lo || v > hi;
        for (T s : spikes) seen = seen || s == v;
        if (!seen) spikes.push_back(v);
    }
    for (size_t i = 0; i < len && i < impulses_below; i++)
        for (T v : spikes) {
            std::vector<T> x(len, T{0});
            x[i] = v;
            out.push_back(x);
        }
    out.emplace_back(len, lo);
    out.emplace_back(len, hi);
    std::vector<T> alt(len);
    for (size_t i = 0; i < len; i++) alt[i] = i % 2 != 0 ? hi : lo;
    out.push_back(alt);
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int64_t> d(static_cast<int64_t>(lo), static_cast<int64_t>(hi));
    for (int k = 0; k < randoms; k++) {
        std::vector<T> x(len);
        for (auto &v : x) v = static_cast<T>(d(rng));
        out.push_back(x);
    }
    return out;
}

}  // namespace kv::twins

#define KV_TWIN_TEST(Suite, Name)                                                  \
    template <int = 0>                                                             \
    void Suite##_##Name##_twins();                                                 \
    TEST(Suite, Name) {                                                            \
        if (const char *why = ::kv::twins::unavailable()) GTEST_SKIP() << why;     \
        if constexpr (::kv::twins::BUILT) Suite##_##Name##_twins<>();              \
    }                                                                              \
    template <int>                                                                 \
    void Suite##_##Name##_twins()
