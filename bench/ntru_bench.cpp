// Times kv::ntru::solve on Falcon-like random (f, g) (rounded normal with
// sigma = 1.17 sqrt(q/2n), c = q) and HAWK-like ones (centred binomial of
// n/64 bits, c = 1, bound 127); reports process CPU time per solve, which
// stays meaningful on a shared machine. With a second argument "scratch" it
// also finds, by bisection, the least scratch length with which each key
// solves, and reports the largest over the keys (the working set actually used).
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "components/ntru/ntru.h"

int main(int argc, char **argv) {
    int iters = argc > 1 ? std::atoi(argv[1]) : 50;
    const bool measure = argc > 2 && std::string(argv[2]) == "scratch";
    std::mt19937_64 rng(42);
    for (unsigned logn : {9u, 10u}) {
        for (int kind = 0; kind < 2; kind++) {
            size_t n = size_t{1} << logn;
            std::vector<uint8_t> scratch(kv::ntru::scratch_bytes(logn));
            std::vector<int8_t> f(n), g(n);
            std::vector<int16_t> F(n), G(n);
            double sigma = 1.17 * std::sqrt(12289.0 / (2.0 * n));
            std::normal_distribution<double> nd(0.0, sigma);
            int ok = 0, tried = 0;
            double secs = 0;
            size_t most = 0;
            while (tried < iters) {
                for (size_t i = 0; i < n; i++) {
                    if (kind == 0) {
                        f[i] = static_cast<int8_t>(std::lround(nd(rng)));
                        g[i] = static_cast<int8_t>(std::lround(nd(rng)));
                    } else {
                        int b = logn == 9 ? 8 : 16;
                        int s1 = 0, s2 = 0;
                        for (int k = 0; k < b; k++) {
                            s1 += static_cast<int>(rng() & 1);
                            s2 += static_cast<int>(rng() & 1);
                        }
                        f[i] = static_cast<int8_t>(s1 - b / 2);
                        g[i] = static_cast<int8_t>(s2 - b / 2);
                    }
                }
                int sf = 0, sg = 0;
                for (size_t i = 0; i < n; i++) {
                    sf += f[i];
                    sg += g[i];
                }
                if (((sf & 1) == 0) || ((sg & 1) == 0)) continue;  // both callers require odd resultants
                tried++;
                std::clock_t t0 = std::clock();
                bool r = kv::ntru::solve(logn, f.data(), g.data(), kind == 0 ? 12289 : 1, kind == 0 ? 32767 : 127,
                                         F.data(), G.data(), scratch.data(), scratch.size());
                std::clock_t t1 = std::clock();
                secs += static_cast<double>(t1 - t0) / CLOCKS_PER_SEC;
                ok += r;
                if (r && measure) {
                    size_t lo = 0, hi = scratch.size();  // solve() fails with lo bytes, succeeds with hi
                    while (hi - lo > 1) {
                        size_t mid = (lo + hi) / 2;
                        std::vector<uint8_t> s(mid);
                        bool ok_mid = kv::ntru::solve(logn, f.data(), g.data(), kind == 0 ? 12289 : 1,
                                                      kind == 0 ? 32767 : 127, F.data(), G.data(), s.data(), mid);
                        (ok_mid ? hi : lo) = mid;
                    }
                    if (hi > most) most = hi;
                }
            }
            std::printf("%s n=%zu: %d/%d solved, %.3f ms/solve, %.1f solves/s, scratch %zu bytes",
                        kind == 0 ? "falcon" : "hawk  ", n, ok, tried, 1e3 * secs / tried, tried / secs,
                        scratch.size());
            if (measure) std::printf(", used at most %zu (%.1f n)", most, static_cast<double>(most) / n);
            std::printf("\n");
        }
    }
    return 0;
}
