// Pseudorandom sampling for ML-DSA: FIPS 204 Algorithms 29-34, with the
// coefficient parsers of parse.h. The streams of up to four polynomials are
// drawn together through the four-way Keccak-f[1600] and squeezed several
// blocks at a time straight from the state's lanes; a group of one stream
// uses the one-way permutation instead.
#include "components/mldsa/sample.h"

#include <bit>
#include <cstring>

#include "common/secure_zero.h"
#include "components/keccak/keccak.h"
#include "components/keccak/keccak4.h"
#include "components/keccak/shake.h"
#include "components/mldsa/parse.h"

namespace kv::mldsa {

namespace kc = kv::keccak;

namespace {

// Stores the 64-bit lane w at out, little-endian.
inline void store_lane(uint8_t *out, uint64_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &w, 8);
    } else {
        for (int b = 0; b < 8; b++) out[b] = static_cast<uint8_t>(w >> (8 * b));
    }
}

// XORs in[0 .. len) into the lanes of a state whose lane i lies at
// lane[i * stride], from byte 0 of lane 0, little-endian.
void xor_bytes(uint64_t *lane, size_t stride, const uint8_t *in, size_t len) {
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w = 0;
        for (size_t b = 0; b < 8; b++) w |= uint64_t{in[i + b]} << (8 * b);
        lane[i / 8 * stride] ^= w;
    }
    for (; i < len; i++) lane[i / 8 * stride] ^= uint64_t{in[i]} << (8 * (i % 8));
}

// XORs SHAKE's padding for a last block of len < RATE bytes: the domain
// byte 0x1F after the input, the final bit at the end of the block.
template <uint32_t RATE>
void pad(uint64_t *lane, size_t stride, size_t len) {
    lane[len / 8 * stride] ^= uint64_t{kc::SHAKE_DOMAIN} << (8 * (len % 8));
    lane[(RATE - 1) / 8 * stride] ^= uint64_t{0x80} << (8 * ((RATE - 1) % 8));
}

// Absorbs seed (len < RATE bytes) into a zero state whose lane i lies at
// lane[i * stride], padded.
template <uint32_t RATE>
void absorb_seed(uint64_t *lane, size_t stride, const uint8_t *seed, size_t len) {
    xor_bytes(lane, stride, seed, len);
    pad<RATE>(lane, stride, len);
}

// The SHAKE streams (rate RATE) of one group of `count` (1..4) polynomials,
// from seeds of one length shorter than a block. Wipes its states.
template <uint32_t RATE>
class StreamGroup {
public:
    static constexpr uint32_t BLOCK = RATE;
    static_assert(RATE % 8 == 0);

    StreamGroup(const uint8_t *const seeds[4], size_t len, int count) : count_(count) {
        if (count_ == 1) {
            for (auto &w : one_) w = 0;
            absorb_seed<RATE>(one_, 1, seeds[0], len);
        } else {
            for (auto &l : four_.lane)
                for (auto &w : l) w = 0;
            for (int k = 0; k < 4; k++) absorb_seed<RATE>(&four_.lane[0][k], 4, seeds[k], len);
        }
    }
    StreamGroup(const StreamGroup &) = delete;
    StreamGroup &operator=(const StreamGroup &) = delete;
    ~StreamGroup() {
        secure_zero(&four_, sizeof four_);
        secure_zero(one_, sizeof one_);
    }

    // Writes the next `blocks` blocks of stream k to out[k] (blocks * RATE
    // bytes): k < count for a group of one, all four otherwise (the streams
    // past count are scratch).
    void squeeze(uint8_t *const out[4], int blocks) {
        for (int b = 0; b < blocks; b++) {
            const size_t at = static_cast<size_t>(b) * RATE;
            if (count_ == 1) {
                kc::f1600(one_);
                for (uint32_t i = 0; i < RATE / 8; i++) store_lane(out[0] + at + 8 * i, one_[i]);
            } else {
                kc::f1600x4(four_);
                kc::store_lanes4(four_, out, at, RATE / 8);
            }
        }
    }

private:
    kc::State4 four_{};
    uint64_t one_[25] = {};
    int count_;
};

// Four seeds seed || b0 || b1 for the streams of one group (Algorithms 32-34
// append two bytes to the seed). Lanes past the group's count are unused.
template <size_t SEED>
struct Seeds4 {
    uint8_t s[4][SEED + 2] = {};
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

// Runs the rejection parser `parse` over the streams of a group, a block at
// a time, until each of its `count` polynomials has N coefficients. Only the
// rejection decisions steer the loop.
template <uint32_t RATE, class Parse>
void rejection_sample(StreamGroup<RATE> &x, int32_t *const out[4], int count, Parse parse) {
    uint8_t buf[4][RATE];
    uint8_t *dst[4] = {buf[0], buf[1], buf[2], buf[3]};
    int ctr[4] = {0, 0, 0, 0};
    for (bool done = false; !done;) {
        x.squeeze(dst, 1);
        done = true;
        for (int k = 0; k < count; k++) {
            if (ctr[k] < N) ctr[k] = parse(out[k], ctr[k], buf[k], RATE);
            done = done && ctr[k] == N;
        }
    }
    secure_zero(buf, sizeof buf);
}

inline int group_size(int left) { return left < 4 ? left : 4; }

}  // namespace

void expand_a(NttPoly *out, const uint8_t rho[SEED_BYTES], int l, int first, int count) {
    // A is public: its rejection decisions need no care. 168 = 56 * 3, so no
    // candidate straddles two blocks.
    for (int g = 0; g < count; g += 4) {
        const int n = group_size(count - g);
        Seeds4<SEED_BYTES> seeds;
        int32_t *dst[4] = {};
        for (int k = 0; k < n; k++) {
            const int e = first + g + k;
            seeds.set(k, rho, static_cast<uint8_t>(e % l), static_cast<uint8_t>(e / l));
            dst[k] = out[g + k].c;
        }
        StreamGroup<kc::SHAKE128_RATE> x(seeds.p, SEED_BYTES + 2, n);
        rejection_sample(x, dst, n, rej_uniform);
    }
}

void expand_a_hashing(NttPoly *out, const uint8_t rho[SEED_BYTES], int l, int first, int count, uint8_t *hash,
                      size_t hash_len, const uint8_t *msg, size_t msg_len) {
    // Lanes 0-2 (and 3 once the hash is done) each run one entry of A at a
    // time; lane 3 absorbs msg a block per permutation. All data is public.
    constexpr size_t A_LANES = kc::SHAKE128_RATE / 8, H_RATE = kc::SHAKE256_RATE;
    constexpr int H = 3;  // the lane of the hash
    kc::State4 st{};
    int entry[4] = {-1, -1, -1, -1}, ctr[4] = {0, 0, 0, 0};
    int next = first;
    const int end = first + count;
    auto start = [&](int k) {
        entry[k] = -1;
        if (next == end) return;
        for (auto &lane : st.lane) lane[k] = 0;
        uint8_t s[SEED_BYTES + 2];
        for (size_t i = 0; i < SEED_BYTES; i++) s[i] = rho[i];
        s[SEED_BYTES] = static_cast<uint8_t>(next % l);
        s[SEED_BYTES + 1] = static_cast<uint8_t>(next / l);
        absorb_seed<kc::SHAKE128_RATE>(&st.lane[0][k], 4, s, sizeof s);
        entry[k] = next++;
        ctr[k] = 0;
    };
    for (int k = 0; k < H; k++) start(k);
    size_t hashed = 0;
    bool hashing = true;
    uint8_t buf[4][kc::SHAKE128_RATE];
    uint8_t *dst[4] = {buf[0], buf[1], buf[2], buf[3]};
    for (;;) {
        bool last_block = false;
        if (hashing) {
            // The next block of msg into lane H; the final one padded.
            const size_t take = msg_len - hashed < H_RATE ? msg_len - hashed : H_RATE;
            xor_bytes(&st.lane[0][H], 4, msg + hashed, take);
            hashed += take;
            if (take < H_RATE) {
                pad<H_RATE>(&st.lane[0][H], 4, take);
                last_block = true;
            }
        } else if (entry[0] < 0 && entry[1] < 0 && entry[2] < 0 && entry[3] < 0) {
            break;
        }
        kc::f1600x4(st);
        kc::store_lanes4(st, dst, 0, A_LANES);
        for (int k = 0; k < 4; k++) {
            if (entry[k] < 0) continue;
            int32_t *c = out[entry[k] - first].c;
            ctr[k] = rej_uniform(c, ctr[k], buf[k], kc::SHAKE128_RATE);
            if (ctr[k] == N) start(k);
        }
        if (last_block) {
            for (size_t i = 0; i < hash_len; i++) hash[i] = static_cast<uint8_t>(st.lane[i / 8][H] >> (8 * (i % 8)));
            hashing = false;
            start(H);
        }
    }
}

template <int ETA>
void expand_s(Poly *out, const uint8_t rhoprime[CRH_BYTES], int first, int count) {
    for (int g = 0; g < count; g += 4) {
        const int n = group_size(count - g);
        Seeds4<CRH_BYTES> seeds;
        int32_t *dst[4] = {};
        for (int k = 0; k < n; k++) {
            const auto index = static_cast<uint16_t>(first + g + k);
            seeds.set(k, rhoprime, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8));
            dst[k] = out[g + k].c;
        }
        StreamGroup<kc::SHAKE256_RATE> x(seeds.p, CRH_BYTES + 2, n);
        rejection_sample(x, dst, n, rej_eta<ETA>);
    }
}

template <int ETA>
void expand_s_and_a(Poly *s, const uint8_t rhoprime[CRH_BYTES], int count_s, NttPoly *a,
                    const uint8_t rho[SEED_BYTES], int l, int a_first, int count_a) {
    // The streams are jobs 0 .. count_a + count_s: the entries of A first
    // (the long ones, five blocks each), then the polynomials of ExpandS. A
    // lane's rejection decisions are public (parse.h); the ExpandS streams
    // and their output are secret, wiped below.
    constexpr size_t A_RATE = kc::SHAKE128_RATE, S_RATE = kc::SHAKE256_RATE;
    kc::State4 st{};
    int job[4] = {-1, -1, -1, -1}, ctr[4] = {0, 0, 0, 0};
    int next = 0;
    const int jobs = count_a + count_s;
    auto start = [&](int k) {
        job[k] = -1;
        if (next == jobs) return;
        for (auto &lane : st.lane) lane[k] = 0;
        uint8_t seed[CRH_BYTES + 2];
        if (next < count_a) {
            const int e = a_first + next;
            for (size_t i = 0; i < SEED_BYTES; i++) seed[i] = rho[i];
            seed[SEED_BYTES] = static_cast<uint8_t>(e % l);
            seed[SEED_BYTES + 1] = static_cast<uint8_t>(e / l);
            absorb_seed<A_RATE>(&st.lane[0][k], 4, seed, SEED_BYTES + 2);
        } else {
            const auto index = static_cast<uint16_t>(next - count_a);
            for (size_t i = 0; i < CRH_BYTES; i++) seed[i] = rhoprime[i];
            seed[CRH_BYTES] = static_cast<uint8_t>(index);
            seed[CRH_BYTES + 1] = static_cast<uint8_t>(index >> 8);
            absorb_seed<S_RATE>(&st.lane[0][k], 4, seed, CRH_BYTES + 2);
        }
        secure_zero(seed, sizeof seed);
        job[k] = next++;
        ctr[k] = 0;
    };
    for (int k = 0; k < 4; k++) start(k);
    uint8_t buf[4][A_RATE];
    uint8_t *dst[4] = {buf[0], buf[1], buf[2], buf[3]};
    while (job[0] >= 0 || job[1] >= 0 || job[2] >= 0 || job[3] >= 0) {
        kc::f1600x4(st);
        kc::store_lanes4(st, dst, 0, A_RATE / 8);
        for (int k = 0; k < 4; k++) {
            if (job[k] < 0) continue;
            if (job[k] < count_a) {
                ctr[k] = rej_uniform(a[job[k]].c, ctr[k], buf[k], A_RATE);
            } else {
                ctr[k] = rej_eta<ETA>(s[job[k] - count_a].c, ctr[k], buf[k], S_RATE);
            }
            if (ctr[k] == N) start(k);
        }
    }
    secure_zero(buf, sizeof buf);
    secure_zero(&st, sizeof st);
}

template <int GAMMA1_BITS, int L>
MaskPool<GAMMA1_BITS, L>::MaskPool(const uint8_t rhopp[CRH_BYTES], bool pooled) : rhopp_(rhopp), pooled_(pooled) {
    static_assert(BYTES <= BLOCKS * kc::SHAKE256_RATE && BYTES > (BLOCKS - 1) * kc::SHAKE256_RATE && BYTES % 8 == 0);
    static_assert(RING >= L);
    for (int &j : ring_job_) j = -1;
    fill_lanes();
}

template <int GAMMA1_BITS, int L>
MaskPool<GAMMA1_BITS, L>::~MaskPool() {
    secure_zero(&st_, sizeof st_);
    secure_zero(ring_, sizeof ring_);
    secure_zero(parked_, sizeof parked_);
}

// Every idle lane takes the next polynomial while the ring has room for it.
template <int GAMMA1_BITS, int L>
void MaskPool<GAMMA1_BITS, L>::fill_lanes() {
    const int lanes = pooled_ && delivered_ > 0 ? 3 : 4;
    for (int k = 0; k < lanes; k++) {
        if (job_[k] != -1 || started_ >= delivered_ + RING) continue;
        for (auto &lane : st_.lane) lane[k] = 0;
        uint8_t seed[CRH_BYTES + 2];
        for (size_t i = 0; i < CRH_BYTES; i++) seed[i] = rhopp_[i];
        seed[CRH_BYTES] = static_cast<uint8_t>(started_);
        seed[CRH_BYTES + 1] = static_cast<uint8_t>(started_ >> 8);
        absorb_seed<kc::SHAKE256_RATE>(&st_.lane[0][k], 4, seed, sizeof seed);
        secure_zero(seed, sizeof seed);
        job_[k] = started_++;
        blocks_[k] = 0;
    }
}

// One four-way permutation; each polynomial lane writes its block to the
// polynomial's place in the ring, complete after BLOCKS blocks.
template <int GAMMA1_BITS, int L>
void MaskPool<GAMMA1_BITS, L>::step() {
    constexpr size_t RATE = kc::SHAKE256_RATE;
    kc::f1600x4(st_);
    for (int k = 0; k < 4; k++) {
        if (job_[k] < 0) continue;
        const int slot = job_[k] % RING;
        const size_t at = static_cast<size_t>(blocks_[k]) * RATE;
        const size_t n = BYTES - at < RATE ? BYTES - at : RATE;
        for (size_t i = 0; i < n / 8; i++) store_lane(ring_[slot] + at + 8 * i, st_.lane[i][k]);
        if (++blocks_[k] < BLOCKS) continue;
        ring_job_[slot] = job_[k];
        job_[k] = -1;
    }
    fill_lanes();
}

template <int GAMMA1_BITS, int L>
void MaskPool<GAMMA1_BITS, L>::next(Poly out[L]) {
    for (;;) {
        bool ready = true;
        for (int j = 0; j < L; j++) ready = ready && ring_job_[(delivered_ + j) % RING] == delivered_ + j;
        if (ready) break;
        step();
    }
    for (int j = 0; j < L; j++) unpack_z<GAMMA1_BITS>(out[j].c, ring_[(delivered_ + j) % RING]);
    delivered_ += L;
    fill_lanes();
}

template <int GAMMA1_BITS, int L>
void MaskPool<GAMMA1_BITS, L>::hash(uint8_t *out, size_t outlen, const uint8_t *msg, size_t len) {
    if (!pooled_) return kc::shake256(out, outlen, msg, len);
    constexpr size_t RATE = kc::SHAKE256_RATE;
    constexpr int H = 3;
    parked_job_ = job_[H];
    parked_blocks_ = blocks_[H];
    for (int i = 0; i < 25; i++) {
        parked_[i] = st_.lane[i][H];
        st_.lane[i][H] = 0;
    }
    job_[H] = HASHING;
    for (size_t pos = 0;;) {
        const size_t take = len - pos < RATE ? len - pos : RATE;
        xor_bytes(&st_.lane[0][H], 4, msg + pos, take);
        pos += take;
        if (take < RATE) {
            pad<RATE>(&st_.lane[0][H], 4, take);
            step();
            break;
        }
        step();
    }
    for (size_t i = 0; i < outlen; i++) out[i] = static_cast<uint8_t>(st_.lane[i / 8][H] >> (8 * (i % 8)));
    for (int i = 0; i < 25; i++) st_.lane[i][H] = parked_[i];
    job_[H] = parked_job_;
    blocks_[H] = parked_blocks_;
    secure_zero(parked_, sizeof parked_);
    fill_lanes();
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
template void expand_s_and_a<2>(Poly *, const uint8_t *, int, NttPoly *, const uint8_t *, int, int, int);
template void expand_s_and_a<4>(Poly *, const uint8_t *, int, NttPoly *, const uint8_t *, int, int, int);
template void expand_s<4>(Poly *, const uint8_t *, int, int);
template class MaskPool<17, 4>;
template class MaskPool<19, 5>;
template class MaskPool<19, 7>;
template void sample_in_ball<39>(Poly &, const uint8_t *, size_t);
template void sample_in_ball<49>(Poly &, const uint8_t *, size_t);
template void sample_in_ball<60>(Poly &, const uint8_t *, size_t);

}  // namespace kv::mldsa
