// Pseudorandom sampling for ML-DSA: FIPS 204 Algorithms 29-34, with the
// coefficient decoders CoeffFromThreeBytes (14) and CoeffFromHalfByte (15).
#include "components/mldsa/sample.h"

#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/keccak/keccak.h"
#include "components/mldsa/encoding.h"
#include "components/mldsa/xof.h"

namespace kv::mldsa {

namespace kc = kv::keccak;

namespace {

// A[row][col] = RejNTTPoly(rho || col || row) (Algorithm 30).
void expand_a_entry(NttPoly &a, const uint8_t rho[SEED_BYTES], int row, int col) {
    uint8_t seed[SEED_BYTES + 2];
    for (size_t i = 0; i < SEED_BYTES; i++) seed[i] = rho[i];
    seed[SEED_BYTES] = static_cast<uint8_t>(col);
    seed[SEED_BYTES + 1] = static_cast<uint8_t>(row);
    Shake128Blocks g(seed, sizeof seed);
    // Five blocks give 280 candidates; about 256.3 are needed on average.
    // 168 = 56 * 3: no candidate straddles two blocks.
    uint8_t buf[5 * kc::SHAKE128_RATE];
    g.next_blocks(buf, 5);
    size_t len = sizeof buf;
    int ctr = 0;
    for (;;) {
        for (size_t pos = 0; pos + 3 <= len && ctr < N; pos += 3) {
            const uint32_t t = buf[pos] | (uint32_t{buf[pos + 1]} << 8) | ((uint32_t{buf[pos + 2]} & 0x7F) << 16);
            a.c[ctr] = static_cast<int32_t>(t);
            ctr += t < static_cast<uint32_t>(Q);
        }
        if (ctr == N) break;
        g.next_block(buf);
        len = kc::SHAKE128_RATE;
    }
}

// RejBoundedPoly(rho' || IntegerToBytes(index, 2)) (Algorithm 31).
template <int ETA>
void expand_s_poly(Poly &s, const uint8_t rhoprime[CRH_BYTES], uint16_t index) {
    static_assert(ETA == 2 || ETA == 4);
    uint8_t seed[CRH_BYTES + 2];
    for (size_t i = 0; i < CRH_BYTES; i++) seed[i] = rhoprime[i];
    seed[CRH_BYTES] = static_cast<uint8_t>(index);
    seed[CRH_BYTES + 1] = static_cast<uint8_t>(index >> 8);
    Shake256Blocks h(seed, sizeof seed);
    uint8_t buf[2 * kc::SHAKE256_RATE];
    size_t len = sizeof buf;
    h.next_blocks(buf, 2);
    int ctr = 0;
    for (;;) {
        for (size_t pos = 0; pos < len && ctr < N; pos++) {
            const uint32_t z[2] = {buf[pos] & 15u, uint32_t{buf[pos]} >> 4};
            for (int half = 0; half < 2 && ctr < N; half++) {
                const uint32_t b = z[half];
                int32_t coeff;
                uint32_t accept;
                if constexpr (ETA == 2) {
                    accept = b < 15;
                    coeff = 2 - static_cast<int32_t>(b - 5 * ((b * 205) >> 10));  // 2 - (b mod 5)
                } else {
                    accept = b < 9;
                    coeff = 4 - static_cast<int32_t>(b);
                }
                KV_PUBLIC(&accept, sizeof accept);  // rejection decision only
                if (accept) s.c[ctr++] = coeff;
            }
        }
        if (ctr == N) break;
        h.next_block(buf);
        len = kc::SHAKE256_RATE;
    }
    secure_zero(buf, sizeof buf);
    secure_zero(seed, sizeof seed);
}

// One polynomial of ExpandMask (Algorithm 34).
template <int GAMMA1_BITS>
void expand_mask_poly(Poly &y, const uint8_t rhopp[CRH_BYTES], uint16_t counter) {
    constexpr size_t BYTES = 32 * (GAMMA1_BITS + 1);
    uint8_t seed[CRH_BYTES + 2];
    for (size_t i = 0; i < CRH_BYTES; i++) seed[i] = rhopp[i];
    seed[CRH_BYTES] = static_cast<uint8_t>(counter);
    seed[CRH_BYTES + 1] = static_cast<uint8_t>(counter >> 8);
    constexpr size_t BLOCKS = (BYTES + kc::SHAKE256_RATE - 1) / kc::SHAKE256_RATE;
    uint8_t buf[BLOCKS * kc::SHAKE256_RATE];
    Shake256Blocks h(seed, sizeof seed);
    h.next_blocks(buf, BLOCKS);
    unpack_offset<GAMMA1_BITS + 1, (int32_t{1} << GAMMA1_BITS)>(y.c, buf);
    secure_zero(buf, sizeof buf);
    secure_zero(seed, sizeof seed);
}

}  // namespace

void expand_a_row(NttPoly *out, const uint8_t rho[SEED_BYTES], int row, int l) {
    for (int col = 0; col < l; col++) expand_a_entry(out[col], rho, row, col);
}

template <int ETA>
void expand_s(Poly *out, const uint8_t rhoprime[CRH_BYTES], int first, int count) {
    for (int r = 0; r < count; r++) expand_s_poly<ETA>(out[r], rhoprime, static_cast<uint16_t>(first + r));
}

template <int GAMMA1_BITS>
void expand_mask(Poly *out, const uint8_t rhopp[CRH_BYTES], uint16_t kappa, int l) {
    for (int r = 0; r < l; r++) expand_mask_poly<GAMMA1_BITS>(out[r], rhopp, static_cast<uint16_t>(kappa + r));
}

template <int TAU>
void sample_in_ball(Poly &c, const uint8_t *ctilde, size_t len) {
    Shake256Blocks h(ctilde, len);
    uint8_t buf[kc::SHAKE256_RATE];
    h.next_block(buf);
    uint64_t signs = 0;
    for (int i = 0; i < 8; i++) signs |= uint64_t{buf[i]} << (8 * i);
    size_t pos = 8;
    for (int i = 0; i < N; i++) c.c[i] = 0;
    for (int i = N - TAU; i < N; i++) {
        int j;
        do {
            if (pos == sizeof buf) {
                h.next_block(buf);
                pos = 0;
            }
            j = buf[pos++];
        } while (j > i);
        c.c[i] = c.c[j];
        c.c[j] = 1 - 2 * static_cast<int32_t>(signs & 1);
        signs >>= 1;
    }
}

template void expand_s<2>(Poly *, const uint8_t *, int, int);
template void expand_s<4>(Poly *, const uint8_t *, int, int);
template void expand_mask<17>(Poly *, const uint8_t *, uint16_t, int);
template void expand_mask<19>(Poly *, const uint8_t *, uint16_t, int);
template void sample_in_ball<39>(Poly &, const uint8_t *, size_t);
template void sample_in_ball<49>(Poly &, const uint8_t *, size_t);
template void sample_in_ball<60>(Poly &, const uint8_t *, size_t);

}  // namespace kv::mldsa
