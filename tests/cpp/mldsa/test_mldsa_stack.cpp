// Stack use of the ML-DSA operations, measured on a painted stack: each
// operation runs on a thread whose stack was filled with a pattern, and the
// deepest byte changed gives its use (less what an empty thread uses). The limits
// are the figures the module promises its callers.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/cpp/mldsa/api_sets.h"

#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

namespace kv::test {
namespace {

constexpr size_t kStack = 1 << 20;
constexpr uint8_t kPaint = 0xA5;

[[maybe_unused]] void *trampoline(void *f) {
    (*static_cast<std::function<void()> *>(f))();
    return nullptr;
}

// Bytes of stack used by f, run on a fresh painted thread stack.
[[maybe_unused]] size_t stack_use(std::function<void()> f) {
    void *mem = std::aligned_alloc(4096, kStack);
    std::memset(mem, kPaint, kStack);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, mem, kStack);
    pthread_t t;
    EXPECT_EQ(pthread_create(&t, &attr, trampoline, &f), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    const uint8_t *p = static_cast<const uint8_t *>(mem);
    size_t low = 0;
    while (low < kStack && p[low] == kPaint) low++;
    std::free(mem);
    return kStack - low;
}

struct Limits {
    size_t keypair, sign, verify;
};

TEST(MldsaStack, WithinTheFiguresPromised) {
#if defined(KV_ASAN)
    GTEST_SKIP() << "AddressSanitizer moves and pads stack frames; measured in the normal build";
#elif !defined(__OPTIMIZE__)
    GTEST_SKIP() << "unoptimised build: frames are not those of the library as shipped";
#else
    const Limits limits[3] = {{37 * 1024, 51 * 1024, 35 * 1024},
                              {60 * 1024, 78 * 1024, 57 * 1024},
                              {97 * 1024, 121464, 92 * 1024}};
    // What a thread uses before it runs anything of ours (start-up, TLS).
    const size_t base = stack_use([] {});
    std::printf("thread start-up: %zu bytes\n", base);
    for (int i = 0; i < 3; i++) {
        const MldsaApi &a = kApis[i];
        std::vector<uint8_t> pk(a.pk_bytes), sk(a.sk_bytes), sig(a.sig_bytes);
        const uint8_t msg[3] = {1, 2, 3};
        size_t siglen = 0;
        int rc[3] = {-1, -1, -1};
        size_t kp = stack_use([&] { rc[0] = a.keypair(pk.data(), sk.data()); }) - base;
        size_t sg = stack_use([&] { rc[1] = a.signature(sig.data(), &siglen, msg, 3, sk.data()); }) - base;
        size_t vf = stack_use([&] { rc[2] = a.verify(sig.data(), siglen, msg, 3, pk.data()); }) - base;
        EXPECT_EQ(rc[0] | rc[1] | rc[2], 0);
        std::printf("%s stack bytes: keypair %zu, sign %zu, verify %zu\n", a.name, kp, sg, vf);
        EXPECT_LE(kp, limits[i].keypair) << a.name;
        EXPECT_LE(sg, limits[i].sign) << a.name;
        EXPECT_LE(vf, limits[i].verify) << a.name;
    }
#endif
}

}  // namespace
}  // namespace kv::test
