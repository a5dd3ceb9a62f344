// One audited wipe for secrets, and RAII holders that apply it on every exit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/config.h"

namespace kv {

// Zeroes n bytes at p; the compiler may not remove it (the barrier makes the
// stores observable).
inline void secure_zero(void *p, size_t n) {
    if (n == 0) return;
    std::memset(p, 0, n);
#if KV_HAVE_GNU_ASM
    __asm__ __volatile__("" : : "r"(p) : "memory");
#else
    volatile unsigned char *v = static_cast<volatile unsigned char *>(p);
    while (n--) *v++ = 0;
#endif
}

// Wipes an object of trivially copyable type when it goes out of scope.
template <class T>
struct Wiped {
    T v;
    Wiped() = default;
    Wiped(const Wiped &) = delete;
    Wiped &operator=(const Wiped &) = delete;
    ~Wiped() { secure_zero(&v, sizeof v); }
    T &operator*() { return v; }
    T *operator->() { return &v; }
};

// Wipes a caller-named region when it goes out of scope.
class WipeOnExit {
public:
    WipeOnExit(void *p, size_t n) : p_(p), n_(n) {}
    WipeOnExit(const WipeOnExit &) = delete;
    WipeOnExit &operator=(const WipeOnExit &) = delete;
    ~WipeOnExit() { secure_zero(p_, n_); }
private:
    void *p_;
    size_t n_;
};

}  // namespace kv
