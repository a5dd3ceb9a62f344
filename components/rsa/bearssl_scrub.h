// Wiping what BearSSL's RSA code leaves on the stack. BearSSL keeps its big
// integers (the primes in its 31-bit-limb form, the CRT halves of the private
// operation) in work buffers on its own frames and returns without clearing
// them; every call into it with secret data is followed by
// scrub_after_bearssl() in the function that made the call.
#pragma once
#include <cstddef>

#include "common/scrub_stack.h"

namespace kv::rsa {

// Depth of BearSSL's deepest frame chain among the calls we make with secrets
// (br_rsa_i31_keygen, br_rsa_i31_private, br_rsa_i31_public with a prime as
// modulus), measured on a painted stack at up to 3072-bit moduli, with a
// margin; tests/cpp/rsa/test_rsa_scrub.cpp measures it again and fails if
// BearSSL ever goes deeper.
inline constexpr size_t kBearSslStackBytes = 8192;

// Call right after the BearSSL call, in the same function.
inline void scrub_after_bearssl() { scrub_stack<kBearSslStackBytes>(); }

}  // namespace kv::rsa
