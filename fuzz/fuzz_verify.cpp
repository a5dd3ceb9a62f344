// Fuzz target: verification of every family on the fuzzer's bytes.
// Input: family selector (1 byte), public key (the family's size), then the
// signature and the message. Selector bit 7 clear: the signature has exactly
// the family's size; set: two more bytes give its length (up to twice the
// size). Inputs too short are padded with zeros. Each buffer is a heap block
// of its exact length, so any read beyond it is caught. The verdict must be
// 0 or -1; nothing else is checked.
#include <cstdlib>
#include <vector>

#include "common/family.h"

using kv::kFamilies;
using kv::kFamilyCount;

namespace {
// Takes n bytes from the input (zero-padded), as a block of exactly n bytes.
std::vector<uint8_t> take(const uint8_t *&data, size_t &size, size_t n) {
    std::vector<uint8_t> out(n, 0);
    const size_t k = n < size ? n : size;
    for (size_t i = 0; i < k; i++) out[i] = data[i];
    data += k;
    size -= k;
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t sel = data[0];
    data++, size--;
    const auto &f = kFamilies[(sel & 0x7f) % kFamilyCount];
    std::vector<uint8_t> pk = take(data, size, f.pk_bytes);
    size_t siglen = f.sig_bytes;
    if (sel & 0x80) {
        std::vector<uint8_t> len = take(data, size, 2);
        siglen = static_cast<size_t>(len[0] << 8 | len[1]) % (2 * f.sig_bytes + 1);
    }
    std::vector<uint8_t> sig = take(data, size, siglen);
    std::vector<uint8_t> msg(data, data + size);
    const int rc = f.verify(sig.data(), sig.size(), msg.data(), msg.size(), pk.data());
    if (rc != 0 && rc != -1) std::abort();
    return 0;
}
