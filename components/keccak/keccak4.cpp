// Four-way Keccak-f[1600]: the dispatching entry point, the portable twin
// (one state after the other) and the four-stream SHAKE front end.
#include "components/keccak/keccak4.h"

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/keccak/keccak.h"
#include "components/keccak/native/x86_64/kernels.h"

namespace kv::keccak {

void f1600x4_portable(State4 &s) {
    uint64_t st[25];
    for (int k = 0; k < 4; k++) {
        for (int i = 0; i < 25; i++) st[i] = s.lane[i][k];
        f1600_portable(st);
        for (int i = 0; i < 25; i++) s.lane[i][k] = st[i];
    }
    secure_zero(st, sizeof st);
}

void f1600x4(State4 &s) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return f1600x4_avx2(s);
#endif
    f1600x4_portable(s);
}

template <uint32_t RATE>
XofBlocks4<RATE>::XofBlocks4(const uint8_t *const seeds[4], size_t len) {
    for (auto &l : s_.lane)
        for (auto &w : l) w = 0;
    for (int k = 0; k < 4; k++) {
        for (size_t i = 0; i < len; i++) s_.lane[i / 8][k] ^= uint64_t{seeds[k][i]} << (8 * (i % 8));
        s_.lane[len / 8][k] ^= uint64_t{0x1F} << (8 * (len % 8));
        s_.lane[(RATE - 1) / 8][k] ^= uint64_t{0x80} << (8 * ((RATE - 1) % 8));
    }
}

template <uint32_t RATE>
XofBlocks4<RATE>::~XofBlocks4() {
    secure_zero(&s_, sizeof s_);
}

template <uint32_t RATE>
void XofBlocks4<RATE>::next_block(uint8_t *const out[4]) {
    f1600x4(s_);
    for (int k = 0; k < 4; k++)
        for (uint32_t i = 0; i < RATE; i += 8) {
            const uint64_t w = s_.lane[i / 8][k];
            for (uint32_t b = 0; b < 8; b++) out[k][i + b] = static_cast<uint8_t>(w >> (8 * b));
        }
}

template class XofBlocks4<SHAKE128_RATE>;
template class XofBlocks4<SHAKE256_RATE>;

}  // namespace kv::keccak
