// Stack use of a piece of code, measured on a painted stack: the code runs on
// a thread whose stack was filled with a pattern, and the deepest byte changed
// gives its use. stack_use() subtracts what an empty thread uses (start-up,
// thread-local storage), so the figure is the code's own.
#pragma once
#include <cstddef>
#include <functional>

namespace kv::test {

// Reason to skip stack measurements in this build (sanitizers move and pad
// frames; unoptimised frames are not those shipped; no settable thread stack),
// or nullptr when the figures are meaningful.
const char *stack_measurement_skip_reason();

// Bytes of stack that f uses beyond an empty thread's start-up.
size_t stack_use(const std::function<void()> &f);

}  // namespace kv::test
