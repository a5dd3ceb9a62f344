// The unit of the stack figures of common/families.def (STACK), and what the
// figures do not count.
#pragma once
#include <cstddef>

namespace kv {

inline constexpr size_t KiB = 1024;

// The largest figure of any operation: ML-DSA-87 signing's. No operation goes
// deeper, on any ABI (tests/cpp/common/test_stack.cpp).
inline constexpr size_t kStackAnyOperation = 121464;

// The figures are measured with the System V ABI. The Windows x64 ABI makes
// frames larger (a 32-byte home area for every call, xmm6-xmm15 saved by the
// callee), which adds about 1 KiB along a signing path of the same code; an
// operation there may go this much deeper than its figure, never deeper than
// kStackAnyOperation.
#if defined(_WIN32)
inline constexpr size_t kStackAbiAllowance = 2 * KiB;
#else
inline constexpr size_t kStackAbiAllowance = 0;
#endif

// Key generation and signing wipe, after the operation, the stack it may have
// used (common/sign_entry.h). The wipe starts one frame below the entry
// point's and spans the figure (with the ABI's allowance, up to
// kStackAnyOperation), so it reaches this much further: the entry point's
// frame, the wipe's own frame and that of the memset it calls.
inline constexpr size_t kStackWipeAllowance = 256;

}  // namespace kv
