// Four-way Keccak-f[1600]: the dispatching entry point, the portable twin
// (one state after the other) and the four-stream SHAKE front ends.
#include "components/keccak/keccak4.h"

#include <cstring>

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

Shake256x4::Shake256x4() {
    for (auto &l : s_.lane)
        for (auto &w : l) w = 0;
}

Shake256x4::~Shake256x4() {
    secure_zero(&s_, sizeof s_);
    pos_ = 0;
}

void Shake256x4::absorb_common(const uint8_t *in, size_t len) {
    const uint8_t *const each[4] = {in, in, in, in};
    absorb_each(each, len);
}

void Shake256x4::absorb_each(const uint8_t *const in[4], size_t len) {
    for (size_t i = 0; i < len; i++) {
        const unsigned sh = 8 * (pos_ % 8);
        uint64_t *lane = s_.lane[pos_ / 8];
        for (int k = 0; k < 4; k++) lane[k] ^= uint64_t{in[k][i]} << sh;
        if (++pos_ == SHAKE256_RATE) {
            f1600x4(s_);
            pos_ = 0;
        }
    }
}

void Shake256x4::finalize() {
    for (int k = 0; k < 4; k++) {
        s_.lane[pos_ / 8][k] ^= uint64_t{0x1F} << (8 * (pos_ % 8));
        s_.lane[(SHAKE256_RATE - 1) / 8][k] ^= uint64_t{0x80} << (8 * ((SHAKE256_RATE - 1) % 8));
    }
    pos_ = SHAKE256_RATE;  // the first squeeze permutes
}

void Shake256x4::squeeze_words(uint64_t *out, size_t nw) {
    // The rate (136 bytes) is 17 whole lanes, so the position stays on a lane
    // boundary while squeezing and output words are state lanes.
    while (nw > 0) {
        if (pos_ >= SHAKE256_RATE) {
            f1600x4(s_);
            pos_ = 0;
        }
        const size_t lane0 = pos_ / 8;
        size_t take = SHAKE256_RATE / 8 - lane0;
        if (take > nw) take = nw;
        std::memcpy(out, s_.lane[lane0], take * sizeof s_.lane[0]);
        out += 4 * take;
        nw -= take;
        pos_ += static_cast<uint32_t>(8 * take);
    }
}

}  // namespace kv::keccak
