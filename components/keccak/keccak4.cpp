// Four-way Keccak-f[1600]: the dispatching entry points, the portable twins
// (one state after the other) and the four-stream SHAKE front ends.
#include "components/keccak/keccak4.h"

#include <cstring>

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/keccak/f1600_body.h"
#include "components/keccak/keccak.h"
#include "components/keccak/native/x86_64/kernels.h"

namespace kv::keccak {

void store_lanes4_portable(const State4 &s, uint8_t *const out[4], size_t off, unsigned n) {
    for (int k = 0; k < 4; k++)
        for (unsigned i = 0; i < n; i++) store_lane(out[k] + off + 8 * size_t{i}, s.lane[i][k]);
}

void store_lanes4(const State4 &s, uint8_t *const out[4], size_t off, unsigned n) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return store_lanes4_avx2(s, out, off, n);
#endif
    store_lanes4_portable(s, out, off, n);
}

void f1600x4_portable(State4 &s) {
    // The four states are interleaved, so lane i of state k sits at lane[i][k]. Each pass gathers
    // one state into 25 contiguous words for the single-state permutation, then scatters the
    // result back.
    uint64_t st[25];
    for (int k = 0; k < 4; k++) {
        for (int i = 0; i < 25; i++) st[i] = s.lane[i][k];
        f1600_portable(st);
        for (int i = 0; i < 25; i++) s.lane[i][k] = st[i];
    }
    // After the loop st still holds the whole of state 3, which squeezed output alone would not
    // reveal.
    secure_zero(st, sizeof st);
}

void f1600x4(State4 &s) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return f1600x4_avx2(s);
#endif
    f1600x4_portable(s);
}

// Absorbs and pads the single block without permuting it. len must stay below RATE, or the padding
// byte lands outside the rate part. With RATE 168 and len 34, 0x1F goes to lane 4 shifted by 16
// and 0x80 to lane 20 shifted by 56.
template <uint32_t RATE>
XofBlocks4<RATE>::XofBlocks4(const uint8_t *const seeds[4], size_t len) {
    for (auto &l : s_.lane)
        for (auto &w : l) w = 0;
    for (int k = 0; k < 4; k++) {
        for (size_t i = 0; i < len; i++) s_.lane[i / 8][k] ^= uint64_t{seeds[k][i]} << (8 * (i % 8));
        s_.lane[len / 8][k] ^= uint64_t{0x1F} << (8 * (len % 8));
        // XOR rather than assignment matters when len is RATE - 1: both padding bytes then share
        // one position and combine to 0x9F.
        s_.lane[(RATE - 1) / 8][k] ^= uint64_t{0x80} << (8 * ((RATE - 1) % 8));
    }
}

template <uint32_t RATE>
XofBlocks4<RATE>::~XofBlocks4() {
    secure_zero(&s_, sizeof s_);
}

template <uint32_t RATE>
void XofBlocks4<RATE>::next_block(uint8_t *const out[4]) {
    // The permutation comes first because the constructor leaves the padded block unpermuted, and
    // each later call finds a block already written out.
    f1600x4(s_);
    store_lanes4(s_, out, 0, RATE / 8);
}

template <uint32_t RATE>
void XofBlocks4<RATE>::next_blocks(uint8_t *const out[4], size_t n) {
    for (size_t b = 0; b < n; b++) {
        f1600x4(s_);
        store_lanes4(s_, out, b * RATE, RATE / 8);
    }
}

// The member definitions are in this source file, so other units can link only against the rates
// instantiated here.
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
    size_t i = 0;
    while (i < len) {
        // Whole lanes need a lane-aligned position and 8 bytes of input left; otherwise one byte
        // is taken. From pos_ 5 with len 20, three single bytes reach 8, two lanes reach 24 and a
        // last byte reaches 25.
        if (pos_ % 8 == 0 && len - i >= 8) {
            // Whole lanes, up to the end of the block.
            size_t n = (SHAKE256_RATE - pos_) / 8;
            if (n > (len - i) / 8) n = (len - i) / 8;
            uint64_t(*lane)[4] = s_.lane + pos_ / 8;
            for (size_t l = 0; l < n; l++)
                for (int k = 0; k < 4; k++) lane[l][k] ^= load_lane(in[k] + i + 8 * l);
            pos_ += static_cast<uint32_t>(8 * n);
            i += 8 * n;
        } else {
            const unsigned sh = 8 * (pos_ % 8);
            uint64_t *lane = s_.lane[pos_ / 8];
            for (int k = 0; k < 4; k++) lane[k] ^= uint64_t{in[k][i]} << sh;
            pos_++;
            i++;
        }
        // Permuting as soon as the block fills keeps pos_ below the rate on return, so finalize
        // has room for its padding byte.
        if (pos_ == SHAKE256_RATE) {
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
        // A used-up block is permuted only when more output is wanted. For nw = 20 after finalize,
        // 17 words come from the first block and 3 from the second, leaving pos_ at 24.
        if (pos_ >= SHAKE256_RATE) {
            f1600x4(s_);
            pos_ = 0;
        }
        const size_t lane0 = pos_ / 8;
        size_t take = SHAKE256_RATE / 8 - lane0;
        if (take > nw) take = nw;
        // Lane by lane (a short fixed copy each): a copy of variable length
        // here would be expanded to a string move, slow at these sizes.
        for (size_t l = 0; l < take; l++) std::memcpy(out + 4 * l, s_.lane[lane0 + l], sizeof s_.lane[0]);
        out += 4 * take;
        nw -= take;
        pos_ += static_cast<uint32_t>(8 * take);
    }
}

// Does not advance pos_, so repeated calls without squeeze_skip return the same words.
const uint64_t *Shake256x4::squeeze_view(size_t *avail) {
    if (pos_ >= SHAKE256_RATE) {
        f1600x4(s_);
        pos_ = 0;
    }
    *avail = (SHAKE256_RATE - pos_) / 8;
    return s_.lane[pos_ / 8];
}

}  // namespace kv::keccak
