// Clearing the stack below the caller after a call into code that may leave
// secrets in its frames: a library's work buffers, or whatever a compiler
// saved there (common/sign_entry.h wipes after every key generation and
// signing this way).
#pragma once
#include <cstddef>

#include "common/config.h"
#include "common/secure_zero.h"

namespace kv {

// Wipes Depth bytes of stack directly below the caller's frame, where the
// frames of a function the caller has just called lay. Not inlined, so that
// its area is a frame of its own at the caller's stack pointer; the area must
// be at least as deep as the callee's deepest frame chain. secure_zero keeps
// the stores although the area dies on return. Where the system grows the
// stack on touch behind a guard page (Windows), compilers probe a large frame
// page by page downward before using it. Under AddressSanitizer
// the area, like the callee's frames, may be put on its fake stack: the wipe
// stays correct there, only its reach is not that of the shipped build
// (stack measurements and the residue test are skipped in those builds).
template <size_t Depth>
KV_NOINLINE void scrub_stack() {
    unsigned char area[Depth];
    secure_zero(area, sizeof area);
}

}  // namespace kv
