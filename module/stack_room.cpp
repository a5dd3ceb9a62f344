// Stack bounds of the calling thread (stack_room.h).
#include "module/stack_room.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <pthread.h>
#elif defined(__linux__) && defined(__GLIBC__)
#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>

#include <cstring>
#endif

namespace kv::py {
namespace {

[[maybe_unused]] size_t room_above(uintptr_t here, uintptr_t low) { return here > low ? here - low : 0; }

}  // namespace

#if defined(_WIN32)

size_t stack_room(const void *here) {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    // The lowest pages hold the guard page and the reserve the system keeps
    // for handling the overflow exception: not usable by our frames.
    constexpr uintptr_t kReserved = 16 * 1024;
    return room_above(reinterpret_cast<uintptr_t>(here), static_cast<uintptr_t>(low) + kReserved);
}

#elif defined(__APPLE__)

size_t stack_room(const void *here) {
    pthread_t self = pthread_self();
    const uintptr_t top = reinterpret_cast<uintptr_t>(pthread_get_stackaddr_np(self));
    const size_t size = pthread_get_stacksize_np(self);
    return room_above(reinterpret_cast<uintptr_t>(here), top - size);
}

#elif defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr uintptr_t kPage = 4096;
// With the kernel's top-down layout, mappings (thread stacks among them) start
// at least 128 MiB below the top of the main thread's stack.
constexpr uintptr_t kMainSpan = uintptr_t{128} << 20;

// Top of the main thread's stack: the file name of the program is the last
// string the kernel copies there, followed by one null pointer.
uintptr_t main_stack_top() {
    const auto execfn = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
    if (execfn == nullptr) return 0;
    const uintptr_t end = reinterpret_cast<uintptr_t>(execfn) + std::strlen(execfn) + 1 + sizeof(void *);
    return (end + kPage - 1) & ~(kPage - 1);
}

}  // namespace

size_t stack_room(const void *here) {
    const uintptr_t sp = reinterpret_cast<uintptr_t>(here);
    const uintptr_t top = main_stack_top();
    if (top != 0 && sp < top && top - sp < kMainSpan) {
        // The main thread: the kernel grows its stack while the whole stays
        // within RLIMIT_STACK.
        rlimit limit{};
        if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
        if (limit.rlim_cur >= top) return SIZE_MAX;
        return room_above(sp, top - static_cast<uintptr_t>(limit.rlim_cur));
    }
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return SIZE_MAX;
    void *low = nullptr;
    size_t size = 0, guard = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0 && pthread_attr_getguardsize(&attr, &guard) == 0;
    pthread_attr_destroy(&attr);
    if (!known) return SIZE_MAX;
    // The guard pages are counted out whether or not the size includes them.
    return room_above(sp, reinterpret_cast<uintptr_t>(low) + guard);
}

#else

size_t stack_room(const void *) { return SIZE_MAX; }

#endif

}  // namespace kv::py
