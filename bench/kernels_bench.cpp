// Micro-benchmark of the vector kernels against their portable twins, in one
// process with interleaved rounds (best of several, CPU time): Keccak-f[1600]
// single and four-way, a four-way SHAKE128 block, SHAKE256 over 1 MiB and
// 64 MiB, ML-DSA's NTT / inverse NTT, and
// ML-DSA-44/65/87 key generation, signing and verification; where HAWK is
// built (KV_BENCH_HAWK), the NTT modulo p, the fixed-point FFT and HAWK-512 /
// HAWK-1024 signing and verification through the signing units. Prints one
// line per figure: both paths and their ratio. Built with the tests (it needs
// the test-only switch of common/cpu.h). Usage: kernels_bench [TEXT]: only the
// figures whose name contains TEXT.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/cpu.h"
#include "components/keccak/keccak.h"
#include "components/keccak/keccak4.h"
#include "components/mldsa/mldsa.h"
#include "components/mldsa/ntt.h"
#if KV_BENCH_HAWK
#include "common/family.h"
#include "components/hawk/fxfft.h"
#include "components/hawk/modp.h"
#endif

namespace {

const char *g_only = nullptr;  // run only the figures whose name contains this text

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Operations per second of f (n calls per timing), best of `rounds` on each
// path, the two paths interleaved; times `scale` (e.g. MiB per call) if given.
template <class F>
void compare(const char *name, int n, F &&f, int rounds = 7, double scale = 1) {
    if (g_only != nullptr && std::strstr(name, g_only) == nullptr) return;
    double best[2] = {0, 0};
    for (int r = 0; r < rounds; r++)
        for (int path = 0; path < 2; path++) {
            kv::cpu::force_portable_for_testing(path == 1);
            const double t0 = cpu_seconds();
            for (int i = 0; i < n; i++) f();
            const double rate = scale * n / (cpu_seconds() - t0);
            if (rate > best[path]) best[path] = rate;
        }
    kv::cpu::force_portable_for_testing(false);
    std::printf("%-28s %14.0f %14.0f %7.2f\n", name, best[0], best[1], best[0] / best[1]);
}

template <kv::mldsa::Params P>
void mldsa(const char *name) {
    std::vector<uint8_t> pk(P.pk_bytes), sk(P.sk_bytes), sig(P.sig_bytes);
    uint8_t xi[32] = {1}, rnd[32] = {2}, msg[48] = {3};
    kv::mldsa::keygen_internal<P>(pk.data(), sk.data(), xi);
    if (kv::mldsa::sign_message<P>(sig.data(), msg, sizeof msg, nullptr, 0, rnd, sk.data()) != 0) return;
    char label[64];
    std::snprintf(label, sizeof label, "%s keygen", name);
    compare(label, 200, [&] {
        xi[0]++;
        kv::mldsa::keygen_internal<P>(pk.data(), sk.data(), xi);
    });
    kv::mldsa::keygen_internal<P>(pk.data(), sk.data(), xi);
    std::snprintf(label, sizeof label, "%s sign", name);
    compare(label, 100, [&] {
        rnd[0]++;
        if (kv::mldsa::sign_message<P>(sig.data(), msg, sizeof msg, nullptr, 0, rnd, sk.data()) != 0) std::abort();
    });
    std::snprintf(label, sizeof label, "%s verify", name);
    compare(label, 200, [&] {
        if (kv::mldsa::verify_message<P>(sig.data(), sig.size(), msg, sizeof msg, nullptr, 0, pk.data()) != 0)
            std::abort();
    });
}

#if KV_BENCH_HAWK
// u: a HAWK row of the family table.
void hawk(const kv::Family &u) {
    std::vector<uint8_t> pk(u.pk_bytes), sk(u.sk_bytes), sig(u.sig_bytes);
    uint8_t msg[48] = {3};
    size_t siglen = 0;
    if (u.keypair(pk.data(), sk.data()) != 0 || u.signature(sig.data(), &siglen, msg, sizeof msg, sk.data()) != 0)
        std::abort();
    char label[64];
    std::snprintf(label, sizeof label, "%s sign", u.name);
    compare(label, 300, [&] {
        if (u.signature(sig.data(), &siglen, msg, sizeof msg, sk.data()) != 0) std::abort();
    });
    std::snprintf(label, sizeof label, "%s verify", u.name);
    compare(label, 300, [&] {
        if (u.verify(sig.data(), siglen, msg, sizeof msg, pk.data()) != 0) std::abort();
    });
}
#endif

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) g_only = argv[1];
    std::printf("AVX2 kernels %s on this processor\n", kv::cpu::avx2_detected() ? "available" : "NOT available");
    std::printf("%-28s %14s %14s %7s\n", "operations per second", "AVX2 path", "portable", "ratio");
    uint64_t st[25] = {1};
    compare("Keccak-f[1600]", 20000, [&] { kv::keccak::f1600(st); });
    kv::keccak::State4 s4{};
    compare("Keccak-f[1600] x4", 10000, [&] { kv::keccak::f1600x4(s4); });
    {
        const uint8_t seed[4][34] = {{1}, {2}, {3}, {4}};
        const uint8_t *seeds[4] = {seed[0], seed[1], seed[2], seed[3]};
        uint8_t blocks[4][kv::keccak::SHAKE128_RATE];
        uint8_t *to[4] = {blocks[0], blocks[1], blocks[2], blocks[3]};
        kv::keccak::Shake128Blocks4 xof(seeds, sizeof seed[0]);
        compare("SHAKE128 x4 block", 10000, [&] { xof.next_block(to); });
    }
    std::vector<uint8_t> mib(1 << 20, 0x5A);
    uint8_t out[64];
    compare("SHAKE256 1 MiB msgs, MiB/s", 5,
            [&] { kv::keccak::shake256(out, sizeof out, mib.data(), mib.size()); });
    {
        std::vector<uint8_t> big(64 << 20, 0x5A);
        compare("SHAKE256 64 MiB msgs, MiB/s", 1,
                [&] { kv::keccak::shake256(out, sizeof out, big.data(), big.size()); }, 5, 64);
    }
    int32_t a[256];
    for (int i = 0; i < 256; i++) a[i] = i * 1000;
    compare("ML-DSA NTT", 20000, [&] { kv::mldsa::ntt(a); for (auto &c : a) c %= 8380417; });
    compare("ML-DSA inverse NTT", 20000, [&] { kv::mldsa::invntt(a); });
    mldsa<kv::mldsa::ML_DSA_44>("ML-DSA-44");
    mldsa<kv::mldsa::ML_DSA_65>("ML-DSA-65");
    mldsa<kv::mldsa::ML_DSA_87>("ML-DSA-87");
#if KV_BENCH_HAWK
    uint32_t pa[1024];
    for (uint32_t i = 0; i < 1024; i++) pa[i] = i * 2097143u % kv::hawk::MODP1.p;
    compare("HAWK NTT mod p (n = 512)", 20000, [&] { kv::hawk::mp_ntt(pa, 9, kv::hawk::MODP1); });
    int32_t fa[1024];
    for (int32_t i = 0; i < 1024; i++) fa[i] = i * 40503;
    compare("HAWK fixed-point FFT (512)", 20000, [&] { kv::hawk::fx_fft(fa, 9); });
    for (const kv::Family &f : kv::kFamilies) hawk(f);  // the HAWK rows (KV_WITH_HAWK alone)
#endif
    return 0;
}
