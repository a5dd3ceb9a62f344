// The HAWK sampler (HAWK document, "Sample" and its CDT tables T0, T1):
// each sample takes a 63-bit low word and a 15-bit high part of the
// SHAKE256x4 stream as a 78-bit value c, counts the table entries above c,
// and gives +-(2 count + t) with the sign from bit 63 of the low word.
#include "components/hawk/sampler.h"

#include <cstring>

#include "common/cpu.h"
#include "common/secure_zero.h"
#include "components/hawk/native/x86_64/kernels.h"
#include "components/hawk/sampler_kernel.h"
#include "components/keccak/keccak4.h"

namespace kv::hawk {

namespace {

// Samples one group of 16 values from 20 interleaved stream words: instance
// j contributes four low words and one word of four 16-bit high parts.
// tbits: the 16 bits of t for this group (bit 4j + k). out: 16 samples.
inline void sample_group(const uint64_t *w, uint32_t tbits, const Cdt *t0, const Cdt *t1, int8_t *out) {
    for (unsigned j = 0; j < 4; j++) {
        const uint64_t hw = w[16 + j];
        for (unsigned k = 0; k < 4; k++) {
            const uint64_t lo = w[4 * k + j];
            const uint64_t cl = lo & 0x7FFFFFFFFFFFFFFFULL;
            const uint32_t ch = static_cast<uint32_t>(hw >> (16 * k)) & 0x7FFFu;
            const uint32_t tb = (tbits >> (4 * j + k)) & 1u;
            const uint32_t m32 = 0u - tb;
            const uint64_t m64 = 0ULL - tb;
            uint32_t cnt = 0;
            for (size_t e = 0; e < CDT_LEN; e++) {
                const uint32_t eh = t0[e].hi ^ (m32 & (t0[e].hi ^ t1[e].hi));
                const uint64_t el = t0[e].lo ^ (m64 & (t0[e].lo ^ t1[e].lo));
                const uint32_t borrow = static_cast<uint32_t>((cl - el) >> 63);
                cnt += (ch - eh - borrow) >> 31;
            }
            const int32_t r = static_cast<int32_t>(2 * cnt + tb);
            const int32_t neg = -static_cast<int32_t>(lo >> 63);
            out[4 * j + k] = static_cast<int8_t>((r ^ neg) - neg);
        }
    }
}

}  // namespace

void sample_groups_portable(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1,
                            int8_t *d) {
    for (size_t g = 0; g < groups; g++) {
        const uint32_t tbits = static_cast<uint32_t>(t[2 * g]) | (static_cast<uint32_t>(t[2 * g + 1]) << 8);
        sample_group(w + 20 * g, tbits, t0, t1, d + 16 * g);
    }
}

void sample_groups(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1, int8_t *d) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return sample_groups_avx2(w, t, groups, t0, t1, d);
#endif
    sample_groups_portable(w, t, groups, t0, t1, d);
}

void sample(const Params &P, const uint8_t *m_hash, const uint8_t *kgseed, uint32_t counter, const uint8_t *draw,
            const uint8_t *t, int8_t *d) {
    const Cdt *t0 = P.logn == 9 ? T0_512 : T0_1024;
    const Cdt *t1 = P.logn == 9 ? T1_512 : T1_1024;
    // SHAKE256x4: seed || j for stream j, the seed gathered so that it is
    // absorbed a lane at a time.
    uint8_t seed[MSG_HASH_BYTES + 40 + 4 + SAMPLER_DRAW_BYTES];
    size_t len = 0;
    std::memcpy(seed, m_hash, MSG_HASH_BYTES);
    len += MSG_HASH_BYTES;
    std::memcpy(seed + len, kgseed, P.kgseed_bytes);
    len += P.kgseed_bytes;
    for (unsigned i = 0; i < 4; i++) seed[len++] = static_cast<uint8_t>(counter >> (8 * i));
    std::memcpy(seed + len, draw, SAMPLER_DRAW_BYTES);
    len += SAMPLER_DRAW_BYTES;
    keccak::Shake256x4 xof;
    xof.absorb_common(seed, len);
    secure_zero(seed, sizeof seed);
    static constexpr uint8_t IDX[4] = {0, 1, 2, 3};
    const uint8_t *const stream_index[4] = {IDX, IDX + 1, IDX + 2, IDX + 3};
    xof.absorb_each(stream_index, 1);
    xof.finalize();
    // The groups read the stream words in place, as many whole groups as the
    // block holds at a time; a group across two blocks is copied out.
    uint64_t buf[20];
    const size_t groups = 2 * P.n / 16;
    for (size_t g = 0; g < groups;) {
        size_t avail = 0;
        const uint64_t *w = xof.squeeze_view(&avail);
        size_t run = avail / 5;
        if (run > groups - g) run = groups - g;
        if (run != 0) {
            sample_groups(w, t + 2 * g, run, t0, t1, d + 16 * g);
            xof.squeeze_skip(5 * run);
            g += run;
        } else {
            xof.squeeze_words(buf, 5);
            sample_groups(buf, t + 2 * g, 1, t0, t1, d + 16 * g);
            g++;
        }
    }
    secure_zero(buf, sizeof buf);
}

}  // namespace kv::hawk
