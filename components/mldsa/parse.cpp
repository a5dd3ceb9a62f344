// Portable coefficient parsers of ML-DSA (FIPS 204 Algorithms 14, 15, 19, 30
// and 31) and the entry points that choose between them and their AVX2 twins.
#include "components/mldsa/parse.h"

#include "common/cpu.h"
#include "common/ctgrind.h"
#include "components/mldsa/encoding.h"
#include "components/mldsa/native/x86_64/kernels.h"

namespace kv::mldsa {

int rej_uniform_portable(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
    // A trailing group of fewer than three bytes is ignored, and the test on ctr keeps the
    // unconditional store below within c.
    for (size_t pos = 0; pos + 3 <= len && ctr < N; pos += 3) {
        // Clearing the top bit of the third byte leaves 23 bits, 0 to 8388607, so just the 8191
        // values from q upwards are rejected.
        const uint32_t t = buf[pos] | (uint32_t{buf[pos + 1]} << 8) | ((uint32_t{buf[pos + 2]} & 0x7F) << 16);
        // The candidate is stored before it is judged. A rejected one does not advance ctr, so the
        // next candidate overwrites it; entries at or past the returned count may therefore hold
        // values of q or more.
        c[ctr] = static_cast<int32_t>(t);
        ctr += t < static_cast<uint32_t>(Q);
    }
    return ctr;
}

template <int ETA>
int rej_eta_portable(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
    static_assert(ETA == 2 || ETA == 4);
    for (size_t pos = 0; pos < len && ctr < N; pos++) {
        const uint32_t z[2] = {buf[pos] & 15u, uint32_t{buf[pos]} >> 4};
        // ctr is tested again for each half: when the low half fills c[N - 1], the high half must
        // be dropped.
        for (int half = 0; half < 2 && ctr < N; half++) {
            const uint32_t b = z[half];
            int32_t coeff;
            uint32_t accept;
            if constexpr (ETA == 2) {
                // Fifteen accepted values give each residue mod 5 exactly three times; accepting
                // 15 too would favour residue 0.
                accept = b < 15;
                // For b up to 15, (b * 205) >> 10 equals b / 5. Example: b = 14 gives 2870 >> 10 =
                // 2, then 14 - 10 = 4 and the coefficient -2.
                coeff = 2 - static_cast<int32_t>(b - 5 * ((b * 205) >> 10));  // 2 - (b mod 5)
            } else {
                accept = b < 9;
                coeff = 4 - static_cast<int32_t>(b);
            }
            KV_PUBLIC(&accept, sizeof accept);  // rejection decision only
            if (accept) c[ctr++] = coeff;
        }
    }
    return ctr;
}

template <int GAMMA1_BITS>
void unpack_z_portable(int32_t c[N], const uint8_t *in) {
    // The 2 * gamma1 possible coefficients fill GAMMA1_BITS + 1 bits exactly, so no input is
    // invalid. For 17, v = 0 gives 131072 and v = 262143 gives -131071.
    unpack_offset<GAMMA1_BITS + 1, (int32_t{1} << GAMMA1_BITS)>(c, in);
}

void unpack_t1_portable(int32_t c[N], const uint8_t *in) {
    unpack_simple<10>(c, in);
    // The largest 10-bit value gives 1023 * 8192 = 8380416 = q - 1, so the results meet the input
    // bound of ntt without a reduction.
    for (int i = 0; i < N; i++) c[i] = -(c[i] << D);
}

void unpack_t1(int32_t c[N], const uint8_t *in) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return unpack_t1_avx2(c, in);
#endif
    unpack_t1_portable(c, in);
}

int rej_uniform(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return rej_uniform_avx2(c, ctr, buf, len);
#endif
    return rej_uniform_portable(c, ctr, buf, len);
}

template <int ETA>
int rej_eta(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return rej_eta_avx2<ETA>(c, ctr, buf, len);
#endif
    return rej_eta_portable<ETA>(c, ctr, buf, len);
}

template <int GAMMA1_BITS>
void unpack_z(int32_t c[N], const uint8_t *in) {
#if KV_HAVE_AVX2_KERNELS
    if (cpu::use_avx2()) return unpack_z_avx2<GAMMA1_BITS>(c, in);
#endif
    unpack_z_portable<GAMMA1_BITS>(c, in);
}

template int rej_eta<2>(int32_t *, int, const uint8_t *, size_t);
template int rej_eta<4>(int32_t *, int, const uint8_t *, size_t);
template int rej_eta_portable<2>(int32_t *, int, const uint8_t *, size_t);
template int rej_eta_portable<4>(int32_t *, int, const uint8_t *, size_t);
// 17 serves ML_DSA_44; 19 serves ML_DSA_65 and ML_DSA_87.
template void unpack_z<17>(int32_t *, const uint8_t *);
template void unpack_z<19>(int32_t *, const uint8_t *);
template void unpack_z_portable<17>(int32_t *, const uint8_t *);
template void unpack_z_portable<19>(int32_t *, const uint8_t *);

}  // namespace kv::mldsa
