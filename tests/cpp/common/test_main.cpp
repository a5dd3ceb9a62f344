// GoogleTest's entry point for every C++ test binary. With --kv-portable the
// binary forces the portable kernels before running, so ctest runs the same
// suites on the AVX2 and the portable path (common/cpu.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "common/cpu.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    bool portable = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--kv-portable") == 0) {
            portable = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    kv::cpu::force_portable_for_testing(portable);
    std::printf("kernels: %s\n", kv::cpu::use_avx2() ? "AVX2" : "portable");
    return RUN_ALL_TESTS();
}
