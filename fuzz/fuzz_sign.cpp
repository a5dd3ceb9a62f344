// Fuzz target: signing with a secret key chosen by the fuzzer, every family.
// Input: family selector (1 byte), random-source control (1 byte: bit 7 set
// makes call number (bits 0-2) and every later one fail), the secret key (the
// family's size, zero-padded), then the message. The result must be a
// signature of exactly the family's size, or -1 with the signature buffer
// wiped and the length 0 (common/sign_api.h); never a crash or an access
// outside the buffers.
#include <cstdlib>
#include <vector>

#include "common/family.h"
#include "fuzz/fuzz_randombytes.h"

using kv::kFamilies;
using kv::kFamilyCount;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const auto &f = kFamilies[data[0] % kFamilyCount];
    const uint8_t rng_ctl = data[1];
    data += 2, size -= 2;
    std::vector<uint8_t> sk(f.sk_bytes, 0);
    const size_t k = f.sk_bytes < size ? f.sk_bytes : size;
    for (size_t i = 0; i < k; i++) sk[i] = data[i];
    std::vector<uint8_t> msg(data + k, data + size);

    kv::fuzz::rng_restart((rng_ctl & 0x80) ? (rng_ctl & 7) : -1);
    std::vector<uint8_t> sig(f.sig_bytes, 0xa5);
    size_t siglen = 12345;
    const int rc = f.signature(sig.data(), &siglen, msg.data(), msg.size(), sk.data());
    if (rc == 0) {
        if (siglen != f.sig_bytes) std::abort();
    } else {
        // A failed signature leaves nothing behind.
        if (rc != -1 || siglen != 0) std::abort();
        for (uint8_t b : sig)
            if (b != 0) std::abort();
    }
    return 0;
}
