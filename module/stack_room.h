// How much stack the calling thread has left, asked of the operating system
// on every call (nothing is cached between calls). The wrappers compare it
// with an operation's measured need before calling it, so that a thread with
// too small a stack gets MemoryError instead of a crash.
#pragma once
#include <cstddef>

namespace kv::py {

// Bytes between `here` (an address in the caller's frame) and the lowest
// address the calling thread's stack may reach, less the guard area below it;
// 0 when `here` lies outside the bounds found; SIZE_MAX where the platform
// gives no bounds (the caller then calls the operation unchecked).
//
// Linux (glibc): a thread started by pthread_create reads its bounds with
// pthread_getattr_np; the main thread (which pthread_getattr_np would answer
// only by reading /proc/self/maps) takes the top of its stack from the
// auxiliary vector and its extent from RLIMIT_STACK, which is what the
// kernel enforces when the stack grows. Windows: GetCurrentThreadStackLimits.
// macOS: pthread_get_stackaddr_np and pthread_get_stacksize_np.
[[nodiscard]] size_t stack_room(const void *here);

}  // namespace kv::py
