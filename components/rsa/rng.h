// The random-generator object handed to BearSSL (its br_prng_class interface,
// bearssl_rand.h): every byte comes from randombytes. BearSSL's generate
// operation returns nothing, so a failure of randombytes is recorded in the
// per-call context; the operation that owns the context then wipes its
// outputs and returns -1.
#pragma once
#include <bearssl.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>

namespace kv::rsa {

// Per-call context, on the caller's stack. BearSSL is given &vtable and hands
// that pointer back to the class's operations.
struct Rng {
    const br_prng_class *vtable;  // first member: BearSSL's context pointer
    bool failed = false;          // sticky: randombytes failed at least once
    uint64_t standin = 0;         // state of the stand-in stream (see rng_generate)
    // Set while BearSSL's key generation runs (run_keygen in keygen.cpp): a
    // failed draw then returns there at once through `abandon`.
    bool can_abandon = false;
    std::jmp_buf abandon{};

    // The context whose vtable field BearSSL passes as ctx.
    static Rng &from(const br_prng_class **ctx) { return *reinterpret_cast<Rng *>(ctx); }
};

// Fills out[0..len) with randombytes. If randombytes fails, marks the context
// failed; then, if can_abandon is set, jumps to `abandon` (BearSSL's key
// generation is left where it stands: it holds no resource, and its frames
// are C); otherwise fills the buffer with a fixed, non-secret stand-in stream.
// Nothing derived from the stand-in leaves the operation, which sees `failed`
// and discards its result.
void rng_generate(Rng &rng, void *out, size_t len);

}  // namespace kv::rsa
