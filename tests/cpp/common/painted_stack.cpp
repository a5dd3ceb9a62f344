// Painted-stack measurement (tests/cpp/common/painted_stack.h): POSIX threads
// with a caller-provided stack; on Windows, the region below the caller's
// frame on the calling thread.
#include "tests/cpp/common/painted_stack.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "common/config.h"

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace kv::test {
namespace {

constexpr size_t kStack = size_t{1} << 20;  // well above anything measured
constexpr size_t kPageAlign = 4096;
constexpr uint8_t kPaint = 0xA5;

#if defined(_WIN32)
#if defined(_MSC_VER)
__declspec(noinline)
#else
__attribute__((noinline))
#endif
uintptr_t paint() {
    volatile uint8_t area[kStack];
    for (size_t i = 0; i < kStack; i++) area[i] = kPaint;
    return reinterpret_cast<uintptr_t>(&area[0]);
}
#endif

[[maybe_unused]] void *trampoline(void *f) {
    (*static_cast<const std::function<void()> *>(f))();
    return nullptr;
}

// Bytes of the painted stack that running f changed (including the thread's
// own start-up).
[[maybe_unused]] size_t raw_use(const std::function<void()> &f) {
#if defined(_WIN32)
    // A Windows thread cannot run on caller memory: the kStack bytes just below
    // this frame, where f's frames go, are painted by paint() (whose frame is
    // that area) and read back once f has run. The main thread's stack (2 MiB
    // reserved by the linker's default) holds the area.
    const volatile uint8_t *area = reinterpret_cast<const volatile uint8_t *>(paint());
    f();
    size_t low = 0;
    while (low < kStack && area[low] == kPaint) low++;
    return kStack - low;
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
#if KV_ASAN
    return "AddressSanitizer moves and pads stack frames; measured in the normal build";
#elif !defined(__OPTIMIZE__)
    return "unoptimised build: frames are not those of the library as shipped";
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
