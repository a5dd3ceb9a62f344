// Falcon key generation (Falcon specification v1.2, section 3.8, Algorithms
// 4 and 5, eq. (3.28)): Gaussian f and g from a SHAKE256 stream (tabulated,
// section 4.4.1),
// the invertibility and Gram-Schmidt norm checks, NTRUSolve through the
// shared solver, h = g / f mod q, and the encodings of section 3.11.
#include <cstring>
#include <iterator>

#include "common/ctgrind.h"
#include "common/secure_zero.h"
#include "common/stack_arena.h"
#include "components/falcon/codec.h"
#include "components/falcon/falcon.h"
#include "components/falcon/fft.h"
#include "components/falcon/modq.h"
#if defined(KV_WITH_NTRU)
#include "components/ntru/ntru.h"
#endif

namespace kv::falcon {

namespace {

#include "components/falcon/keygen_cdt.inc"


// gamma^2 <= 1.17^2 q (eq. (3.28)): ||(g, -f)||^2 and
// ||(q adj(f), q adj(g)) / (f adj(f) + g adj(g))||^2 = (q^2 / n) sum over all
// roots of 1 / (|f|^2 + |g|^2), the sum over the kept half counted twice.
// Buffers sized for degree 2^LOGN; f f* + g g* is formed over f's transform.
template <unsigned LOGN>
[[nodiscard]] KV_NOINLINE bool short_gram_schmidt(const int8_t *f, const int8_t *g) {
    constexpr size_t n = size_t{1} << LOGN;
    const double bound = 1.17 * 1.17 * Q;
    int32_t sq = 0;
    for (size_t j = 0; j < n; j++) sq += f[j] * f[j] + g[j] * g[j];
    Wiped<double[n]> tf, tg;
    for (size_t j = 0; j < n; j++) {
        (*tf)[j] = f[j];
        (*tg)[j] = g[j];
    }
    fft(*tf, LOGN);
    fft(*tg, LOGN);
    poly_norm2_fft(*tf, *tf, *tg, LOGN);
    double inv_sum = 0.0;
    for (size_t j = 0; j < n / 2; j++) inv_sum += 1.0 / (*tf)[j];
    const double orth = (2.0 * Q * Q / static_cast<double>(n)) * inv_sum;
    // Both comparisons without short-circuit: only the verdict is declared public.
    int ok = static_cast<int>(static_cast<double>(sq) <= bound) & static_cast<int>(orth <= bound);
    KV_PUBLIC(&ok, sizeof ok);  // rejection decision only
    return ok != 0;
}

// h = g / f mod q into the public key (header and encoded h). Returns 0, or
// -1 when f is not invertible modulo q. Its buffers live only in this frame.
[[nodiscard]] KV_NOINLINE int public_key_of(const Params &p, uint8_t *pk, const int8_t *f, const int8_t *g) {
    uint16_t h[N_MAX];
    int not_invertible = public_from_basis(p, h, Basis{f, g, nullptr, nullptr});
    KV_PUBLIC(&not_invertible, sizeof not_invertible);  // rejection decision only
    pk[0] = p.pk_header();
    const size_t len = modq_encode(pk + 1, h, p.logn);
    return not_invertible != 0 || len != p.pk_bytes - 1 ? -1 : 0;
}

#if defined(KV_WITH_NTRU)
// NTRUSolve (Algorithm 6) through the shared solver at degree 2^LOGN, with a
// stack area sized for that degree: F, G with f G - g F = q and every
// coefficient in [-127, 127], written only on success. Returns 0 or -1.
template <unsigned LOGN>
[[nodiscard]] KV_NOINLINE int solve_ntru(int8_t *F, int8_t *G, const int8_t *f, const int8_t *g) {
    alignas(kArenaAlign) uint8_t scratch[ntru::scratch_bytes(LOGN)];
    return ntru::solve(LOGN, f, g, static_cast<int32_t>(Q), FG_MAX_BIG, F, G, scratch, sizeof scratch) ? 0 : -1;
}
#endif

// Key generation at degree 2^LOGN (Algorithm 5), the basis sized for it.
template <unsigned LOGN>
[[nodiscard]] int keygen_at(const Params &p, uint8_t *pk, uint8_t *sk, const uint8_t seed[SEED_BYTES]) {
#if !defined(KV_WITH_NTRU)
    (void)p, (void)pk, (void)sk, (void)seed;
    return -1;  // built without the NTRU solver: no key generation
#else
    constexpr size_t n = size_t{1} << LOGN;
    Wiped<ByteSource> src;
    source_init_shake(*src, seed, SEED_BYTES);
    Wiped<BasisOf<n>> b;
    for (;;) {
        // f_i, g_i alternately (Algorithm 5, lines 2 to 4); a coefficient
        // beyond the secret-key field restarts, like the checks below.
        int32_t over = 0;
        for (size_t j = 0; j < n; j++) {
            int32_t vf = gaussian_fg(p, *src);
            int32_t vg = gaussian_fg(p, *src);
            over |= static_cast<int32_t>(vf > p.fg_max()) | static_cast<int32_t>(vf < -p.fg_max()) |
                    static_cast<int32_t>(vg > p.fg_max()) | static_cast<int32_t>(vg < -p.fg_max());
            b->f[j] = static_cast<int8_t>(vf);
            b->g[j] = static_cast<int8_t>(vg);
        }
        KV_PUBLIC(&over, sizeof over);  // rejection decision only
        if (over) continue;
        // f invertible modulo q (line 7); h = g / f mod q goes to the public
        // key at once (it is rewritten if this candidate fails later).
        int not_invertible = public_key_of(p, pk, b->f, b->g);
        KV_PUBLIC(&not_invertible, sizeof not_invertible);  // rejection decision only
        if (not_invertible != 0) continue;
        if (!short_gram_schmidt<LOGN>(b->f, b->g)) continue;
        // No solution, or F, G beyond [-127, 127]: restart (Algorithm 5, line 13);
        // likewise for the rare pair beyond the solver's fixed per-level sizes.
        if (solve_ntru<LOGN>(b->F, b->G, b->f, b->g) != 0) continue;
        break;
    }
    // Secret key: header, f, g, F.
    const size_t fg_len = n * p.fg_bits / 8;
    sk[0] = p.sk_header();
    size_t pos = 1;
    size_t k = trim_i8_encode(sk + pos, p.sk_bytes - pos, b->f, LOGN, p.fg_bits);
    int bad = k != fg_len;
    pos += fg_len;
    k = trim_i8_encode(sk + pos, p.sk_bytes - pos, b->g, LOGN, p.fg_bits);
    bad |= k != fg_len;
    pos += fg_len;
    k = trim_i8_encode(sk + pos, p.sk_bytes - pos, b->F, LOGN, 8);
    bad |= k != n;
    pos += n;
    bad |= pos != p.sk_bytes;
    return bad ? -1 : 0;
#endif
}

}  // namespace

int32_t gaussian_fg(const Params &p, ByteSource &src) {
    const uint64_t *rc = p.n == 512 ? KEYGEN_RCDT_512 : KEYGEN_RCDT_1024;
    const size_t len = p.n == 512 ? std::size(KEYGEN_RCDT_512) : std::size(KEYGEN_RCDT_1024);
    uint64_t u = 0;
    for (int k = 0; k < 8; k++) u = (u << 8) | source_byte(src);
    const uint32_t sign = source_byte(src) & 1;
    uint32_t z = 0;
    for (size_t k = 0; k < len; k++) {
        // borrow of u - rc[k]: 1 when u < rc[k], i.e. |z| > k
        const uint64_t r = rc[k];
        z += static_cast<uint32_t>(((~u & r) | (~(u ^ r) & (u - r))) >> 63);
    }
    return static_cast<int32_t>((z ^ (0u - sign)) + sign);
}

int keygen_from_seed(const Params &p, uint8_t *pk, uint8_t *sk, const uint8_t seed[SEED_BYTES]) {
    static_assert(FALCON512.logn == 9 && FALCON1024.logn == 10);
    return p.logn == 9 ? keygen_at<9>(p, pk, sk, seed) : keygen_at<10>(p, pk, sk, seed);
}

}  // namespace kv::falcon
