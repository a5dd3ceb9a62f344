// Clearing the stack below the caller after a call into code that leaves
// secrets in its frames and does not wipe them (a library's work buffers).
#pragma once
#include <cstddef>

#include "common/config.h"
#include "common/secure_zero.h"

namespace kv {

// Wipes Depth bytes of stack directly below the caller's frame, where the
// frames of a function the caller has just called lay. Not inlined, so that
// its area is a frame of its own at the caller's stack pointer; the area must
// be at least as deep as the callee's deepest frame chain. secure_zero keeps
// the stores although the area dies on return.
template <size_t Depth>
KV_NOINLINE void scrub_stack() {
    unsigned char area[Depth];
    secure_zero(area, sizeof area);
}

}  // namespace kv
