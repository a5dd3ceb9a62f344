// Times HAWK-512 / HAWK-1024 key generation, signing and verification through
// the signing units (the HAWK rows of the family table: the target is built
// with KV_WITH_HAWK alone), with the real randombytes: operations per second
// of process CPU time (steady on a shared machine) and of wall-clock time.
// Usage: hawk_bench [CPU seconds per measurement, default 1] [keygen: 0 to skip]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/family.h"

namespace {

struct Rate {
    double cpu, wall;
};

template <class F>
Rate rate(double secs, F &&op) {
    using clk = std::chrono::steady_clock;
    long n = 0;
    const auto t0 = clk::now();
    const std::clock_t c0 = std::clock();
    double el = 0;
    do {
        op();
        n++;
        el = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    } while (el < secs);
    const double wall = std::chrono::duration<double>(clk::now() - t0).count();
    return {static_cast<double>(n) / el, static_cast<double>(n) / wall};
}

}  // namespace

int main(int argc, char **argv) {
    const double secs = argc > 1 ? std::atof(argv[1]) : 1.0;
    const bool do_keygen = argc > 2 ? std::atoi(argv[2]) != 0 : true;
    for (const kv::Family &u : kv::kFamilies) {
        std::vector<uint8_t> pk(u.pk_bytes), sk(u.sk_bytes), sig(u.sig_bytes);
        uint8_t msg[32];
        std::memset(msg, 0x5a, sizeof msg);
        size_t siglen = 0;
        if (u.keypair(pk.data(), sk.data()) != 0) {
            std::printf("%s: key generation failed\n", u.name);
            return 1;
        }
        const Rate kg = do_keygen ? rate(secs, [&] { u.keypair(pk.data(), sk.data()); }) : Rate{0, 0};
        const Rate sg = rate(secs, [&] { u.signature(sig.data(), &siglen, msg, sizeof msg, sk.data()); });
        if (u.verify(sig.data(), siglen, msg, sizeof msg, pk.data()) != 0) {
            std::printf("%s: verification failed\n", u.name);
            return 1;
        }
        const Rate vf = rate(secs, [&] { u.verify(sig.data(), siglen, msg, sizeof msg, pk.data()); });
        std::printf("%-10s per CPU second: keygen %8.1f  sign %8.1f  verify %8.1f\n", u.name, kg.cpu, sg.cpu, vf.cpu);
        std::printf("%-10s per wall second: keygen %8.1f  sign %8.1f  verify %8.1f\n", u.name, kg.wall, sg.wall,
                    vf.wall);
    }
    return 0;
}
