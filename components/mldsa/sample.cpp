// Pseudorandom sampling for ML-DSA: FIPS 204 Algorithms 29-34, with the
// coefficient decoders CoeffFromThreeBytes (14) and CoeffFromHalfByte (15).
#include "components/mldsa/sample.h"

#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "components/keccak/keccak.h"
#include "components/keccak/keccak4.h"
#include "components/keccak/shake.h"
#include "components/mldsa/encoding.h"

namespace kv::mldsa {

namespace kc = kv::keccak;

namespace {

// The streams of one group of up to four polynomials: stream k of a group of
// `count` (1..4) polynomials; lanes past count repeat the last stream and are
// discarded.
inline int lane_of(int k, int count) { return k < count ? k : count - 1; }

// RejNTTPoly's parsing (Algorithm 30 with CoeffFromThreeBytes, Algorithm 14):
// appends the accepted candidates of buf (len a multiple of 3) to c from
// index ctr; returns the new count (at most N).
int rej_ntt(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
    for (size_t pos = 0; pos + 3 <= len && ctr < N; pos += 3) {
        const uint32_t t = buf[pos] | (uint32_t{buf[pos + 1]} << 8) | ((uint32_t{buf[pos + 2]} & 0x7F) << 16);
        c[ctr] = static_cast<int32_t>(t);
        ctr += t < static_cast<uint32_t>(Q);
    }
    return ctr;
}

// RejBoundedPoly's parsing (Algorithm 31 with CoeffFromHalfByte, Algorithm
// 15): appends the accepted half-bytes of buf to c from index ctr; returns
// the new count (at most N).
template <int ETA>
int rej_eta(int32_t *c, int ctr, const uint8_t *buf, size_t len) {
    static_assert(ETA == 2 || ETA == 4);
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
            if (accept) c[ctr++] = coeff;
        }
    }
    return ctr;
}

// Runs the rejection parser `parse` over up to four streams of one XOF
// (XofBlocks4), a block at a time, until each of the first `count` streams
// has N coefficients. Only the rejection decisions steer the loop.
template <class Xof, class Parse>
void rejection_sample4(Xof &x, int32_t *const out[4], int count, Parse parse) {
    constexpr size_t B = Xof::BLOCK;
    uint8_t buf[4][B];
    uint8_t *dst[4] = {buf[0], buf[1], buf[2], buf[3]};
    int ctr[4] = {0, 0, 0, 0};
    for (bool done = false; !done;) {
        x.next_block(dst);
        done = true;
        for (int k = 0; k < count; k++) {
            if (ctr[k] < N) ctr[k] = parse(out[k], ctr[k], buf[k], B);
            done = done && ctr[k] == N;
        }
    }
    secure_zero(buf, sizeof buf);
}

// Four seeds seed || b0 || b1 for the streams of one group (Algorithms 32-34
// append two bytes to the seed).
template <size_t SEED>
struct Seeds4 {
    uint8_t s[4][SEED + 2];
    const uint8_t *p[4] = {s[0], s[1], s[2], s[3]};
    Seeds4() = default;
    Seeds4(const Seeds4 &) = delete;
    Seeds4 &operator=(const Seeds4 &) = delete;
    ~Seeds4() { secure_zero(s, sizeof s); }
    void set(int k, const uint8_t *seed, uint8_t b0, uint8_t b1) {
        for (size_t i = 0; i < SEED; i++) s[k][i] = seed[i];
        s[k][SEED] = b0;
        s[k][SEED + 1] = b1;
    }
};

// One polynomial of ExpandMask (Algorithm 34) for each of the first `count`
// streams of a group. BitUnpack (Algorithm 19) reads the streams a block at a
// time through a little-endian bit accumulator per stream, so no stream is
// held whole; how many bits the accumulator holds is public.
template <int GAMMA1_BITS>
void expand_mask4(Poly *const out[4], int count, const uint8_t rhopp[CRH_BYTES], uint16_t counter0) {
    constexpr int BITS = GAMMA1_BITS + 1;
    constexpr uint64_t MASK = (uint64_t{1} << BITS) - 1;
    Seeds4<CRH_BYTES> seeds;
    for (int k = 0; k < 4; k++) {
        const auto ctr = static_cast<uint16_t>(counter0 + lane_of(k, count));
        seeds.set(k, rhopp, static_cast<uint8_t>(ctr), static_cast<uint8_t>(ctr >> 8));
    }
    kc::Shake256Blocks4 h(seeds.p, CRH_BYTES + 2);
    uint8_t buf[4][kc::SHAKE256_RATE];
    uint8_t *dst[4] = {buf[0], buf[1], buf[2], buf[3]};
    uint64_t acc[4] = {0, 0, 0, 0};
    int bits = 0, i = 0;
    while (i < N) {
        h.next_block(dst);
        for (size_t pos = 0; pos < kc::SHAKE256_RATE && i < N; pos++) {
            for (int k = 0; k < 4; k++) acc[k] |= uint64_t{buf[k][pos]} << bits;
            bits += 8;
            if (bits >= BITS) {
                for (int k = 0; k < count; k++)
                    out[k]->c[i] = (int32_t{1} << GAMMA1_BITS) - static_cast<int32_t>(acc[k] & MASK);
                for (auto &a : acc) a >>= BITS;
                bits -= BITS;
                i++;
            }
        }
    }
    secure_zero(buf, sizeof buf);
    secure_zero(acc, sizeof acc);
}

}  // namespace

void expand_a_row(NttPoly *out, const uint8_t rho[SEED_BYTES], int row, int l) {
    // A is public: its rejection decisions need no care.
    for (int col0 = 0; col0 < l; col0 += 4) {
        const int count = l - col0 < 4 ? l - col0 : 4;
        Seeds4<SEED_BYTES> seeds;
        int32_t *dst[4];
        for (int k = 0; k < 4; k++) {
            const int col = col0 + lane_of(k, count);
            seeds.set(k, rho, static_cast<uint8_t>(col), static_cast<uint8_t>(row));
            dst[k] = out[col].c;
        }
        kc::Shake128Blocks4 g(seeds.p, SEED_BYTES + 2);
        // 168 = 56 * 3: no candidate straddles two blocks.
        rejection_sample4(g, dst, count, rej_ntt);
    }
}

template <int ETA>
void expand_s(Poly *out, const uint8_t rhoprime[CRH_BYTES], int first, int count) {
    for (int r0 = 0; r0 < count; r0 += 4) {
        const int n = count - r0 < 4 ? count - r0 : 4;
        Seeds4<CRH_BYTES> seeds;
        int32_t *dst[4];
        for (int k = 0; k < 4; k++) {
            const int r = r0 + lane_of(k, n);
            const auto index = static_cast<uint16_t>(first + r);
            seeds.set(k, rhoprime, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8));
            dst[k] = out[r].c;
        }
        kc::Shake256Blocks4 h(seeds.p, CRH_BYTES + 2);
        rejection_sample4(h, dst, n, rej_eta<ETA>);
    }
}

template <int GAMMA1_BITS>
void expand_mask(Poly *out, const uint8_t rhopp[CRH_BYTES], uint16_t kappa, int l) {
    for (int r0 = 0; r0 < l; r0 += 4) {
        const int n = l - r0 < 4 ? l - r0 : 4;
        Poly *dst[4];
        for (int k = 0; k < 4; k++) dst[k] = &out[r0 + lane_of(k, n)];
        expand_mask4<GAMMA1_BITS>(dst, n, rhopp, static_cast<uint16_t>(kappa + r0));
    }
}

template <int TAU>
void sample_in_ball(Poly &c, const uint8_t *ctilde, size_t len) {
    kc::Shake256Blocks h(ctilde, len);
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
