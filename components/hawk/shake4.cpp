// SHAKE256x4 of the HAWK document: four SHAKE256 (FIPS 202) instances with
// interleaved 64-bit output words.
#include "components/hawk/shake4.h"

namespace kv::hawk {

void Shake256x4::init(const uint8_t *p0, size_t l0, const uint8_t *p1, size_t l1, const uint8_t *p2, size_t l2,
                      const uint8_t *p3, size_t l3) {
    for (unsigned j = 0; j < 4; j++) {
        keccak::Ctx &c = inst[j];
        keccak::init(c, keccak::SHAKE256_RATE);
        if (p0) keccak::absorb(c, p0, l0);
        if (p1) keccak::absorb(c, p1, l1);
        if (p2) keccak::absorb(c, p2, l2);
        if (p3) keccak::absorb(c, p3, l3);
        const uint8_t idx = static_cast<uint8_t>(j);
        keccak::absorb(c, &idx, 1);
        keccak::finalize(c, 0x1F);
    }
}

void Shake256x4::squeeze_words(uint64_t *out, size_t nw) {
    // The four sponges stay in step and are squeezed in whole 64-bit lanes
    // (the rate, 136 bytes, is 17 lanes), so output words are state lanes.
    for (size_t w = 0; w < nw; w++) {
        if (inst[0].pos >= inst[0].rate) {
            for (auto &c : inst) {
                keccak::f1600(c.st);
                c.pos = 0;
            }
        }
        const uint32_t lane = inst[0].pos >> 3;
        for (unsigned j = 0; j < 4; j++) {
            out[4 * w + j] = inst[j].st[lane];
            inst[j].pos += 8;
        }
    }
}

void Shake256x4::wipe() {
    for (auto &c : inst) keccak::wipe(c);
}

}  // namespace kv::hawk
