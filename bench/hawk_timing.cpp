// Fixed-versus-random timing tool for HAWK signing (not part of the test
// runs: its verdicts need many measurements on a quiet machine). Two classes
// of calls, interleaved in random order: in the fixed class every input of
// hawk_sign_finish is a base value; in the random class one input (the mode)
// is drawn afresh for each call and every other input keeps its base value.
// Each call is timed with the time-stamp counter; the classes are compared
// with Welch's t statistic, over all measurements and over those below the
// 50th and 90th percentiles (a shared machine's interruptions only slow
// calls down). A second statistic regresses the cycles on the public length
// of the encoded s1 (bits up to the last one bit of the signature) and
// compares the residuals: a difference that the public output explains
// disappears there.
//
// Both classes do the same work between calls (the fixed class copies its
// base value from where the random class takes a fresh one).
//
// Modes (the input that varies in the random class):
//   key     a whole key pair (from a pool of generated keys)
//   hpub    the public-key digest at the end of the secret key (random bytes)
//   secret  kgseed, F mod 2 and G mod 2 of a pooled key, the base key's hpub
//   kgseed  kgseed of a pooled key (F, G mod 2 and hpub of the base key)
//   fg2     F mod 2 and G mod 2 of a pooled key
//   salt    the salt draw (the sampler draw stays the base value)
//   sdraw   the sampler draw
//   msg     a 32-byte message
//   perkey  no classes: every pooled key signs in turn (random order per
//           round, random draws); per key, the median cycles of the whole
//           call, the mean cycles of the encoding of s1 alone
//           (encode_signature on the decoded signature, timed apart) and the mean encoded length;
//           then the correlation across keys of signing time and length,
//           and the spread across keys of the time without the encoding
//           (an F statistic: about 1 when the keys do not matter)
// and the option "rng" after the mode makes both draws random in both
// classes (the situation of the public API), instead of fixed base values.
//
// Usage: hawk_timing <logn> <mode> <measurements> [rng] [portable]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "common/cpu.h"
#include "components/hawk/codec.h"
#include "components/hawk/hawk.h"
#include "components/hawk/params.h"

namespace {

uint64_t ticks() {
#if defined(__x86_64__)
    _mm_lfence();
    const uint64_t t = __rdtsc();
    _mm_lfence();
    return t;
#else
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
#endif
}

std::mt19937_64 prng(0x5eed);

void fill(uint8_t *d, size_t len) {
    for (size_t i = 0; i < len; i++) d[i] = static_cast<uint8_t>(prng());
}

void keygen_rng(void *, void *dst, size_t len) { fill(static_cast<uint8_t *>(dst), len); }

// The two signing draws: each either a fixed base value or fresh bytes.
struct Draws {
    const uint8_t *r1, *r2;  // null: fresh bytes
    int next;                // 0: salt draw next, 1: sampler draw next
};
void sign_rng(void *ctx, void *dst, size_t len) {
    Draws &d = *static_cast<Draws *>(ctx);
    const uint8_t *src = d.next == 0 ? d.r1 : d.r2;
    d.next ^= 1;
    if (src) std::memcpy(dst, src, len);
    else fill(static_cast<uint8_t *>(dst), len);
}

struct Welch {
    double n[2] = {0, 0}, mean[2] = {0, 0}, m2[2] = {0, 0};
    void add(int c, double x) {
        n[c] += 1;
        const double d = x - mean[c];
        mean[c] += d / n[c];
        m2[c] += d * (x - mean[c]);
    }
    double t() const {
        if (n[0] < 2 || n[1] < 2) return 0;
        const double v0 = m2[0] / (n[0] - 1), v1 = m2[1] / (n[1] - 1);
        return (mean[0] - mean[1]) / std::sqrt(v0 / n[0] + v1 / n[1]);
    }
};

size_t used_bits(const uint8_t *sig, size_t len) {
    for (size_t i = len; i-- > 0;)
        if (sig[i]) return 8 * i + (32 - static_cast<size_t>(__builtin_clz(sig[i])));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <logn 9|10> <mode> <measurements> [rng] [portable]\n", argv[0]);
        return 2;
    }
    const unsigned logn = static_cast<unsigned>(std::atoi(argv[1]));
    const std::string mode = argv[2];
    const long count = std::atol(argv[3]);
    bool rng_both = false;
    for (int i = 4; i < argc; i++) {
        if (std::strcmp(argv[i], "rng") == 0) rng_both = true;
#if defined(KV_TEST_HOOKS)
        if (std::strcmp(argv[i], "portable") == 0) kv::cpu::force_portable_for_testing(true);
#endif
    }
    const kv::hawk::Params *P = kv::hawk::params_for(logn);
    if (!P) return 2;
    const size_t sk_len = P->sk_bytes, pk_len = P->pk_bytes, sig_len = P->sig_bytes;
    const size_t seed_len = P->kgseed_bytes, f2_len = 2 * P->bits_bytes(), hpub_at = sk_len - P->hpub_bytes;

    // The key pool (key 0 is the base key), and as many copies of the base
    // key: the fixed class copies its fields from a random copy, so that both
    // classes touch the same amount of memory before each call.
    const size_t pool = 64;
    std::vector<uint8_t> sks(pool * sk_len), same(pool * sk_len), pk(pk_len),
        kgtmp(kv::hawk::keygen_scratch_bytes(logn));
    for (size_t k = 0; k < pool; k++)
        if (!kv::hawk::hawk_keygen(logn, &sks[k * sk_len], pk.data(), keygen_rng, nullptr, kgtmp.data(), kgtmp.size()))
            return 1;
    for (size_t k = 0; k < pool; k++) std::memcpy(&same[k * sk_len], &sks[0], sk_len);
    if (mode == "perkey") {
        const size_t rounds = static_cast<size_t>(count) / pool;
        std::vector<double> whole(pool * rounds), enc(pool * rounds), bitsum(pool, 0);
        std::vector<uint8_t> s_sig(sig_len), s_tmp(kv::hawk::sign_scratch_bytes(logn)), s_out(sig_len);
        std::vector<int16_t> s1(P->n);
        std::vector<size_t> perm(pool);
        uint8_t m32[32];
        fill(m32, sizeof m32);
        for (size_t r = 0; r < rounds; r++) {
            for (size_t k = 0; k < pool; k++) perm[k] = k;
            std::shuffle(perm.begin(), perm.end(), prng);
            for (size_t k : perm) {
                Draws dr{nullptr, nullptr, 0};
                kv::keccak::Shake256 sc;
                const uint64_t t0 = ticks();
                kv::hawk::hawk_sign_start(&sc);
                kv::hawk::shake_inject(&sc, m32, sizeof m32);
                const int ok = kv::hawk::hawk_sign_finish(logn, sign_rng, &dr, s_sig.data(), &sc, &sks[k * sk_len],
                                                          s_tmp.data(), s_tmp.size());
                const uint64_t t1 = ticks();
                if (!ok || !kv::hawk::decode_signature(*P, s_sig.data(), s1.data())) return 1;
                const uint64_t t2 = ticks();
                const bool enc_ok = kv::hawk::encode_signature(*P, s_sig.data(), s1.data(), s_out.data());
                const uint64_t t3 = ticks();
                if (!enc_ok || std::memcmp(s_out.data(), s_sig.data(), sig_len) != 0) return 1;
                whole[k * rounds + r] = static_cast<double>(t1 - t0);
                enc[k * rounds + r] = static_cast<double>(t3 - t2);
                bitsum[k] += static_cast<double>(used_bits(s_sig.data(), sig_len));
            }
        }
        auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        std::vector<double> esorted(enc);
        std::sort(esorted.begin(), esorted.end());
        const double enc_crop = esorted[esorted.size() * 9 / 10];
        std::vector<double> mw(pool), me(pool), mb(pool);
        for (size_t k = 0; k < pool; k++) {
            mw[k] = median(std::vector<double>(whole.begin() + static_cast<long>(k * rounds),
                                               whole.begin() + static_cast<long>((k + 1) * rounds)));
            me[k] = 0;  // mean under the 90th percentile (the medians tie)
            double cnt = 0;
            for (size_t r = 0; r < rounds; r++)
                if (enc[k * rounds + r] < enc_crop) me[k] += enc[k * rounds + r], cnt += 1;
            me[k] /= cnt;
            mb[k] = bitsum[k] / static_cast<double>(rounds);
        }
        struct Fit {
            double r, slope;
        };
        auto corr = [&](const std::vector<double> &x, const std::vector<double> &y) -> Fit {
            double ax = 0, ay = 0;
            for (size_t k = 0; k < pool; k++) ax += x[k], ay += y[k];
            ax /= pool, ay /= pool;
            double sxy = 0, sxx = 0, syy = 0;
            for (size_t k = 0; k < pool; k++)
                sxy += (x[k] - ax) * (y[k] - ay), sxx += (x[k] - ax) * (x[k] - ax), syy += (y[k] - ay) * (y[k] - ay);
            return {sxy / std::sqrt(sxx * syy), sxy / sxx};
        };
        // One-way analysis of variance of (whole - encoding) per call, over
        // calls under the 90th percentile of the whole call.
        std::vector<double> sorted(whole);
        std::sort(sorted.begin(), sorted.end());
        const double crop = sorted[sorted.size() * 9 / 10];
        std::vector<double> km(pool, 0), kn(pool, 0);
        double gm = 0, gn = 0;
        for (size_t k = 0; k < pool; k++)
            for (size_t r = 0; r < rounds; r++) {
                const size_t i = k * rounds + r;
                if (whole[i] >= crop) continue;
                const double v = whole[i] - enc[i];
                km[k] += v, kn[k] += 1, gm += v, gn += 1;
            }
        for (size_t k = 0; k < pool; k++) km[k] /= kn[k];
        gm /= gn;
        double ssb = 0, ssw = 0;
        for (size_t k = 0; k < pool; k++) {
            ssb += kn[k] * (km[k] - gm) * (km[k] - gm);
            for (size_t r = 0; r < rounds; r++) {
                const size_t i = k * rounds + r;
                if (whole[i] >= crop) continue;
                const double v = whole[i] - enc[i] - km[k];
                ssw += v * v;
            }
        }
        const double F = (ssb / (pool - 1)) / (ssw / (gn - pool));
        const auto [r_w, s_w] = corr(mb, mw);
        const auto [r_e, s_e] = corr(mb, me);
        double bmin = mb[0], bmax = mb[0], wmin = mw[0], wmax = mw[0];
        for (size_t k = 0; k < pool; k++)
            bmin = std::min(bmin, mb[k]), bmax = std::max(bmax, mb[k]), wmin = std::min(wmin, mw[k]),
            wmax = std::max(wmax, mw[k]);
        std::printf("HAWK-%u perkey: %zu keys x %zu signatures, path=%s\n", 1u << logn, pool, rounds,
                    kv::cpu::use_avx2() ? "avx2" : "portable");
        std::printf("  mean encoded bits per key %.1f .. %.1f; median cycles per key %.0f .. %.0f\n", bmin, bmax,
                    wmin, wmax);
        std::printf("  across keys: corr(bits, signing cycles) = %.3f (slope %.2f cycles/bit), corr(bits, encoding "
                    "cycles) = %.3f (slope %.2f cycles/bit)\n",
                    r_w, s_w, r_e, s_e);
        std::printf("  signing without the encoding, keys as groups: F = %.2f (df %zu, %.0f)\n", F, pool - 1,
                    gn - pool);
        return 0;
    }
    uint8_t base_r1[40], base_r2[40], base_msg[32], msg[32];
    fill(base_r1, sizeof base_r1);
    fill(base_r2, sizeof base_r2);
    fill(base_msg, sizeof base_msg);

    std::vector<uint8_t> sk(sk_len), sig(sig_len), tmp(kv::hawk::sign_scratch_bytes(logn));
    std::vector<double> cyc(static_cast<size_t>(count)), bits(static_cast<size_t>(count));
    std::vector<uint8_t> cls(static_cast<size_t>(count));
    std::bernoulli_distribution coin(0.5);
    std::mt19937_64 order(0xc1a55);
    const long warm = count / 50;
    for (long it = -warm; it < count; it++) {
        const int c = coin(order) ? 1 : 0;
        // Base inputs.
        std::memcpy(sk.data(), &sks[0], sk_len);
        std::memcpy(msg, base_msg, sizeof msg);
        Draws dr{rng_both ? nullptr : base_r1, rng_both ? nullptr : base_r2, 0};
        uint8_t fresh[64];
        fill(fresh, sizeof fresh);
        {
            const size_t k = 1 + prng() % (pool - 1);
            const uint8_t *other = c == 1 ? &sks[k * sk_len] : &same[k * sk_len];
            if (mode == "key") std::memcpy(sk.data(), other, sk_len);
            else if (mode == "hpub") std::memcpy(sk.data() + hpub_at, c == 1 ? fresh : &sks[hpub_at], P->hpub_bytes);
            else if (mode == "secret") std::memcpy(sk.data(), other, hpub_at);
            else if (mode == "kgseed") std::memcpy(sk.data(), other, seed_len);
            else if (mode == "fg2") std::memcpy(sk.data() + seed_len, other + seed_len, f2_len);
            else if (mode == "salt") dr.r1 = c == 1 ? fresh : base_r1;
            else if (mode == "sdraw") dr.r2 = c == 1 ? fresh : base_r2;
            else if (mode == "msg") std::memcpy(msg, c == 1 ? fresh : base_msg, sizeof msg);
            else {
                std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
                return 2;
            }
        }
        kv::keccak::Shake256 sc;
        const uint64_t t0 = ticks();
        kv::hawk::hawk_sign_start(&sc);
        kv::hawk::shake_inject(&sc, msg, sizeof msg);
        const int ok = kv::hawk::hawk_sign_finish(logn, sign_rng, &dr, sig.data(), &sc, sk.data(), tmp.data(), tmp.size());
        const uint64_t t1 = ticks();
        if (!ok) return 1;
        if (it < 0) continue;
        cyc[static_cast<size_t>(it)] = static_cast<double>(t1 - t0);
        bits[static_cast<size_t>(it)] = static_cast<double>(used_bits(sig.data(), sig_len));
        cls[static_cast<size_t>(it)] = static_cast<uint8_t>(c);
    }

    std::vector<double> sorted(cyc);
    std::sort(sorted.begin(), sorted.end());
    const double crops[3] = {sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], sorted.back() + 1};
    // Least squares of cycles on encoded bits (all measurements under the 90th percentile).
    double sx = 0, sy = 0, sxx = 0, sxy = 0, m = 0;
    for (size_t i = 0; i < cyc.size(); i++) {
        if (cyc[i] >= crops[1]) continue;
        sx += bits[i], sy += cyc[i], sxx += bits[i] * bits[i], sxy += bits[i] * cyc[i], m += 1;
    }
    const double den = m * sxx - sx * sx;
    const double slope = den != 0 ? (m * sxy - sx * sy) / den : 0, icpt = (sy - slope * sx) / m;
    std::printf("HAWK-%u mode=%s draws=%s path=%s measurements=%ld\n", 1u << logn, mode.c_str(),
                rng_both ? "random" : "fixed", kv::cpu::use_avx2() ? "avx2" : "portable", count);
    const char *names[3] = {"p50", "p90", "all"};
    for (int k = 0; k < 3; k++) {
        Welch w, wr, wb;
        for (size_t i = 0; i < cyc.size(); i++) {
            if (cyc[i] >= crops[k]) continue;
            w.add(cls[i], cyc[i]);
            wr.add(cls[i], cyc[i] - (icpt + slope * bits[i]));
            wb.add(cls[i], bits[i]);
        }
        std::printf("  %s: n=%.0f/%.0f mean cycles fixed %.0f random %.0f |t|=%.2f | encoded bits %.1f/%.1f "
                    "|t|=%.2f | residual |t|=%.2f\n",
                    names[k], w.n[0], w.n[1], w.mean[0], w.mean[1], std::fabs(w.t()), wb.mean[0], wb.mean[1],
                    std::fabs(wb.t()), std::fabs(wr.t()));
    }
    std::printf("  cycles per encoded bit (fit under p90): %.2f\n", slope);
    return 0;
}
