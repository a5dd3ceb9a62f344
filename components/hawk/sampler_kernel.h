// The kernel of the HAWK sampler (components/hawk/sampler.cpp): groups of 16
// samples from the interleaved SHAKE256x4 words, against the CDT tables. The
// entry point chooses the AVX2 kernel (native/x86_64/) where the processor
// has it and the portable twin otherwise; both give identical samples.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// A 78-bit table entry split as hi = entry >> 63 (15 bits), lo = entry mod 2^63.
struct Cdt {
    uint32_t hi;
    uint64_t lo;
};
inline constexpr size_t CDT_LEN = 13;

// The tables T0 and T1 of HAWK-512 and HAWK-1024.
extern const Cdt T0_512[CDT_LEN], T1_512[CDT_LEN], T0_1024[CDT_LEN], T1_1024[CDT_LEN];

// For each group g < groups: 20 stream words w[20 g ..] (instance j gives the
// low words w[4k + j], k < 4, and the word w[16 + j] of four 16-bit high
// parts), the 16 bits of t in t[2g], t[2g + 1] (bit 4j + k); writes the
// samples d[16 g + 4j + k]. Constant time.
void sample_groups(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1, int8_t *d);
void sample_groups_portable(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1,
                            int8_t *d);

}  // namespace kv::hawk
