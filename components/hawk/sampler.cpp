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

const Cdt T0_512[CDT_LEN] = {
    {0x580B, 0x0C27920A04F8F267ULL}, {0x1D34, 0x1C4FF17C204AA058ULL}, {0x05B7, 0x5E63263BE0098FFDULL},
    {0x00A2, 0x56AEDFB0876A3BD8ULL}, {0x000A, 0x061E21D588CC61CCULL}, {0x0000, 0x2BA568D92EEC18E7ULL},
    {0x0000, 0x00CF0F8687D3B009ULL}, {0x0000, 0x000216A0C344EB45ULL}, {0x0000, 0x000002EDF0B98A84ULL},
    {0x0000, 0x000000023AF3B2E7ULL}, {0x0000, 0x0000000000EBCC6AULL}, {0x0000, 0x00000000000034CFULL},
    {0x0000, 0x0000000000000006ULL},
};
const Cdt T1_512[CDT_LEN] = {
    {0x35F9, 0x3C689D9213449DC9ULL}, {0x0DD7, 0x7B908C81FCE3524FULL}, {0x020C, 0x4EBEFD8FF4F07378ULL},
    {0x002B, 0x4628BC6B23887196ULL}, {0x0001, 0x7F769211F07B326FULL}, {0x0000, 0x0668F461693DFF8FULL},
    {0x0000, 0x001670DB65964485ULL}, {0x0000, 0x00002AB6E11C2552ULL}, {0x0000, 0x0000002C253C7E81ULL},
    {0x0000, 0x0000000018C14ABFULL}, {0x0000, 0x000000000007876EULL}, {0x0000, 0x000000000000013DULL},
    {0x0000, 0x0000000000000000ULL},
};
const Cdt T0_1024[CDT_LEN] = {
    {0x58B0, 0x3AAA2EB76504E560ULL}, {0x1E3A, 0x70E1C03E49BB683EULL}, {0x0632, 0x55CDA662EF2D1C48ULL},
    {0x00BC, 0x31E874B355421BB7ULL}, {0x000C, 0x57C0676C029895A7ULL}, {0x0000, 0x3D4D67696E51F820ULL},
    {0x0000, 0x014A1A8A93F20738ULL}, {0x0000, 0x0003DAF47E8DFB21ULL}, {0x0000, 0x000006634617B3FFULL},
    {0x0000, 0x00000005DBEFB646ULL}, {0x0000, 0x0000000002F93038ULL}, {0x0000, 0x000000000000D5A7ULL},
    {0x0000, 0x0000000000000021ULL},
};
const Cdt T1_1024[CDT_LEN] = {
    {0x36FE, 0x01AE2B17728DF2DEULL}, {0x0EA0, 0x6A00B82C69624C93ULL}, {0x024A, 0x2685DB30348656A4ULL},
    {0x0034, 0x430192770E205503ULL}, {0x0002, 0x5353BD4091AA96DBULL}, {0x0000, 0x09915A53D8667BEEULL},
    {0x0000, 0x0026670030160D5FULL}, {0x0000, 0x0000557CD1C5F797ULL}, {0x0000, 0x0000006965E15B13ULL},
    {0x0000, 0x0000000047E9AB38ULL}, {0x0000, 0x00000000001B2445ULL}, {0x0000, 0x00000000000005AAULL},
    {0x0000, 0x0000000000000000ULL},
};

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
    constexpr size_t CHUNK = 8;  // groups per squeeze
    uint64_t buf[20 * CHUNK];
    const size_t groups = 2 * P.n / 16;
    for (size_t g0 = 0; g0 < groups; g0 += CHUNK) {
        xof.squeeze_words(buf, 5 * CHUNK);
        sample_groups(buf, t + 2 * g0, CHUNK, t0, t1, d + 16 * g0);
    }
    secure_zero(buf, sizeof buf);
}

}  // namespace kv::hawk
