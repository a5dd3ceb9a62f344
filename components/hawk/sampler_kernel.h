// The kernel of the HAWK sampler (components/hawk/sampler.cpp): groups of 16
// samples from the interleaved SHAKE256x4 words, against the CDT tables. The
// dispatcher chooses the AVX2 twin (native/x86_64/kernels.h) where the
// processor has it and the portable twin otherwise; both give identical
// samples.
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
inline constexpr Cdt T0_512[CDT_LEN] = {
    {0x580B, 0x0C27920A04F8F267ULL}, {0x1D34, 0x1C4FF17C204AA058ULL}, {0x05B7, 0x5E63263BE0098FFDULL},
    {0x00A2, 0x56AEDFB0876A3BD8ULL}, {0x000A, 0x061E21D588CC61CCULL}, {0x0000, 0x2BA568D92EEC18E7ULL},
    {0x0000, 0x00CF0F8687D3B009ULL}, {0x0000, 0x000216A0C344EB45ULL}, {0x0000, 0x000002EDF0B98A84ULL},
    {0x0000, 0x000000023AF3B2E7ULL}, {0x0000, 0x0000000000EBCC6AULL}, {0x0000, 0x00000000000034CFULL},
    {0x0000, 0x0000000000000006ULL},
};
inline constexpr Cdt T1_512[CDT_LEN] = {
    {0x35F9, 0x3C689D9213449DC9ULL}, {0x0DD7, 0x7B908C81FCE3524FULL}, {0x020C, 0x4EBEFD8FF4F07378ULL},
    {0x002B, 0x4628BC6B23887196ULL}, {0x0001, 0x7F769211F07B326FULL}, {0x0000, 0x0668F461693DFF8FULL},
    {0x0000, 0x001670DB65964485ULL}, {0x0000, 0x00002AB6E11C2552ULL}, {0x0000, 0x0000002C253C7E81ULL},
    {0x0000, 0x0000000018C14ABFULL}, {0x0000, 0x000000000007876EULL}, {0x0000, 0x000000000000013DULL},
    {0x0000, 0x0000000000000000ULL},
};
inline constexpr Cdt T0_1024[CDT_LEN] = {
    {0x58B0, 0x3AAA2EB76504E560ULL}, {0x1E3A, 0x70E1C03E49BB683EULL}, {0x0632, 0x55CDA662EF2D1C48ULL},
    {0x00BC, 0x31E874B355421BB7ULL}, {0x000C, 0x57C0676C029895A7ULL}, {0x0000, 0x3D4D67696E51F820ULL},
    {0x0000, 0x014A1A8A93F20738ULL}, {0x0000, 0x0003DAF47E8DFB21ULL}, {0x0000, 0x000006634617B3FFULL},
    {0x0000, 0x00000005DBEFB646ULL}, {0x0000, 0x0000000002F93038ULL}, {0x0000, 0x000000000000D5A7ULL},
    {0x0000, 0x0000000000000021ULL},
};
inline constexpr Cdt T1_1024[CDT_LEN] = {
    {0x36FE, 0x01AE2B17728DF2DEULL}, {0x0EA0, 0x6A00B82C69624C93ULL}, {0x024A, 0x2685DB30348656A4ULL},
    {0x0034, 0x430192770E205503ULL}, {0x0002, 0x5353BD4091AA96DBULL}, {0x0000, 0x09915A53D8667BEEULL},
    {0x0000, 0x0026670030160D5FULL}, {0x0000, 0x0000557CD1C5F797ULL}, {0x0000, 0x0000006965E15B13ULL},
    {0x0000, 0x0000000047E9AB38ULL}, {0x0000, 0x00000000001B2445ULL}, {0x0000, 0x00000000000005AAULL},
    {0x0000, 0x0000000000000000ULL},
};

// For each group g < groups: 20 stream words w[20 g ..] (instance j gives the
// low words w[4k + j], k < 4, and the word w[16 + j] of four 16-bit high
// parts), the 16 bits of t in t[2g], t[2g + 1] (bit 4j + k); writes the
// samples d[16 g + 4j + k]. Constant time.
void sample_groups(const uint64_t *w, const uint8_t *t, size_t groups, const Cdt *t0, const Cdt *t1, int8_t *d);

}  // namespace kv::hawk
