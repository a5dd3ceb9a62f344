// randombytes over the operating system's generator:
//   Linux    getrandom(2), retried on EINTR and continued after short reads;
//            a call that returns no byte is a failure after a few retries
//   Windows  BCryptGenRandom with the system-preferred generator
//   macOS    arc4random_buf (cannot fail)
#include "randombytes.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <bcrypt.h>
#if defined(_MSC_VER)
#pragma comment(lib, "bcrypt.lib")  // other toolchains link bcrypt through the build
#endif
#elif defined(__APPLE__)
#include <stdlib.h>
#else
#include <cerrno>
#include <sys/random.h>

namespace {
// getrandom returning 0 for a non-zero length is not a documented outcome;
// a generator that keeps doing it is broken, not slow.
constexpr int kMaxCallsWithoutProgress = 4;
}  // namespace
#endif

extern "C" int randombytes(uint8_t *buf, size_t len) {
#if defined(_WIN32)
    while (len > 0) {
        ULONG chunk = len > 0x7fffffffu ? 0x7fffffffu : static_cast<ULONG>(len);
        NTSTATUS st = BCryptGenRandom(nullptr, buf, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (st != 0) return static_cast<int>(st);
        buf += chunk;
        len -= chunk;
    }
    return 0;
#elif defined(__APPLE__)
    arc4random_buf(buf, len);
    return 0;
#else
    int without_progress = 0;
    while (len > 0) {
        ssize_t got = getrandom(buf, len, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno != 0 ? errno : -1;
        }
        if (got == 0) {
            if (++without_progress >= kMaxCallsWithoutProgress) return EIO;
            continue;
        }
        without_progress = 0;
        buf += got;
        len -= static_cast<size_t>(got);
    }
    return 0;
#endif
}
