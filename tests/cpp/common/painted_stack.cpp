// Painted-stack measurement (tests/cpp/common/painted_stack.h): POSIX threads
// with a caller-provided stack.
#include "tests/cpp/common/painted_stack.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace kv::test {
namespace {

constexpr size_t kStack = size_t{1} << 20;  // well above anything measured
constexpr size_t kPageAlign = 4096;
constexpr uint8_t kPaint = 0xA5;

[[maybe_unused]] void *trampoline(void *f) {
    (*static_cast<const std::function<void()> *>(f))();
    return nullptr;
}

// Bytes of the painted stack that running f changed (including the thread's
// own start-up).
[[maybe_unused]] size_t raw_use(const std::function<void()> &f) {
#if defined(_WIN32)
    (void)f;
    throw std::runtime_error("no settable thread stack on this platform");
#else
    // Portable page-aligned area: over-allocate and align by hand.
    void *raw = std::malloc(kStack + kPageAlign);
    if (raw == nullptr) throw std::runtime_error("out of memory");
    uint8_t *mem = static_cast<uint8_t *>(raw) + (kPageAlign - reinterpret_cast<uintptr_t>(raw) % kPageAlign);
    std::memset(mem, kPaint, kStack);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, mem, kStack);
    pthread_t t;
    const int rc = pthread_create(&t, &attr, trampoline, const_cast<std::function<void()> *>(&f));
    if (rc == 0) pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    size_t low = 0;
    while (low < kStack && mem[low] == kPaint) low++;
    std::free(raw);
    if (rc != 0) throw std::runtime_error("pthread_create failed");
    return kStack - low;
#endif
}

}  // namespace

const char *stack_measurement_skip_reason() {
#if defined(KV_ASAN)
    return "AddressSanitizer moves and pads stack frames; measured in the normal build";
#elif !defined(__OPTIMIZE__)
    return "unoptimised build: frames are not those of the library as shipped";
#elif defined(_WIN32)
    return "no settable thread stack on this platform";
#else
    return nullptr;
#endif
}

size_t stack_use(const std::function<void()> &f) {
    static const size_t base = raw_use([] {});
    const size_t used = raw_use(f);
    return used > base ? used - base : 0;
}

}  // namespace kv::test
