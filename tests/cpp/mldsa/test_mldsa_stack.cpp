// Stack use of the ML-DSA operations, measured on a painted stack: the stack
// is filled with a pattern, the operation runs, and the deepest byte changed
// gives its use (less what an empty run uses). The limits are the figures the
// module promises its callers.
//   POSIX    each operation runs on a fresh thread whose stack is our painted memory
//   Windows  (threads cannot run on caller memory) the region below the caller's
//            frame is painted, the operation runs on this thread, the region is read
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <pthread.h>
#endif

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

#if defined(_MSC_VER)
#define KV_NOINLINE __declspec(noinline)
#else
#define KV_NOINLINE __attribute__((noinline))
#endif

namespace kv::test {
namespace {

constexpr size_t kStack = 1 << 20;
constexpr uint8_t kPaint = 0xA5;

#if !defined(_WIN32)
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
#else
// The kStack bytes just below the caller's frame, where f's frames go, are
// painted by paint() (whose frame is that area) and read back by the caller
// once f has run. The area ends well inside the main thread's stack (2 MiB
// reserved by the linker's default).
KV_NOINLINE uintptr_t paint() {
    volatile uint8_t area[kStack];
    for (size_t i = 0; i < kStack; i++) area[i] = kPaint;
    return reinterpret_cast<uintptr_t>(&area[0]);
}
[[maybe_unused]] KV_NOINLINE size_t stack_use(const std::function<void()> &f) {
    const volatile uint8_t *area = reinterpret_cast<const volatile uint8_t *>(paint());
    f();
    size_t low = 0;
    while (low < kStack && area[low] == kPaint) low++;
    return kStack - low;
}
#endif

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
