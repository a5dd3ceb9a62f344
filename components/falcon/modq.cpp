// NTT modulo q = 12289 (Falcon specification v1.2, section 4.2.2) and the
// key computations built on it.
#include "components/falcon/modq.h"

#include <array>

#include "common/secure_zero.h"
#include "components/falcon/params.h"

namespace kv::falcon {

namespace {

// A constant divisor: the compiler turns % into multiplications and shifts.
inline uint32_t mulq(uint32_t a, uint32_t b) { return (a * b) % Q; }
inline uint32_t addq(uint32_t a, uint32_t b) {
    uint32_t d = a + b - Q;
    return d + (Q & (0u - (d >> 31)));
}
inline uint32_t subq(uint32_t a, uint32_t b) {
    uint32_t d = a - b;
    return d + (Q & (0u - (d >> 31)));
}

constexpr uint32_t powq(uint32_t b, uint32_t e) {
    uint32_t r = 1;
    while (e) {
        if (e & 1) r = r * b % Q;
        b = b * b % Q;
        e >>= 1;
    }
    return r;
}

// 7 is a primitive 2048-th root of unity modulo q: psi^1024 = -1.
constexpr uint32_t PSI = 7;
static_assert(powq(PSI, 1024) == Q - 1);

// Split tree as for the FFT: node 1 reduces x^n + 1 = x^n - psi^1024; node k
// with twiddle psi^e_k has children with e_2k = e_k / 2 and
// e_2k+1 = e_k / 2 + 512 (the two square roots of psi^e_k). One table serves
// every degree up to 1024.
struct Tables {
    std::array<uint16_t, 1024> root{};
    std::array<uint16_t, 1024> iroot{};
};
constexpr Tables make_tables() {
    Tables t;
    std::array<uint32_t, 1024> e{};
    e[1] = 512;
    for (size_t k = 2; k < 1024; k++) e[k] = e[k >> 1] / 2 + ((k & 1) ? 512 : 0);
    for (size_t k = 1; k < 1024; k++) {
        t.root[k] = static_cast<uint16_t>(powq(PSI, e[k]));
        t.iroot[k] = static_cast<uint16_t>(powq(PSI, 2048 - e[k]));
    }
    return t;
}
constexpr Tables T = make_tables();

// x^(q-2) = 1/x for x != 0 (and 0 for x = 0); the exponent is public.
inline uint32_t invq(uint32_t x) {
    uint32_t r = 1, b = x;
    for (uint32_t e = Q - 2; e; e >>= 1) {
        if (e & 1) r = mulq(r, b);
        b = mulq(b, b);
    }
    return r;
}

// In place a[j] <- 1/a[j] for all j (Montgomery's simultaneous inversion:
// one exponentiation and 3(n-1) products). Returns 1 when some a[j] was zero
// (a is then garbage), else 0. pre: n uint16_t of scratch.
uint32_t batch_invq(uint16_t *a, size_t n, uint16_t *pre) {
    uint32_t acc = 1, zero = 0;
    for (size_t j = 0; j < n; j++) {
        zero |= (static_cast<uint32_t>(a[j]) - 1) >> 31;
        pre[j] = static_cast<uint16_t>(acc);
        acc = mulq(acc, a[j]);
    }
    uint32_t inv = invq(acc);
    for (size_t j = n; j-- > 0;) {
        uint32_t aj = a[j];
        a[j] = static_cast<uint16_t>(mulq(inv, pre[j]));
        inv = mulq(inv, aj);
    }
    return zero;
}

}  // namespace

void ntt(uint16_t *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    size_t t = n;
    for (size_t m = 1; m < n; m <<= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0; i < m; i++) {
            const uint32_t s = T.root[m + i];
            uint16_t *p = a + i * t;
            for (size_t j = 0; j < ht; j++) {
                uint32_t x = p[j], y = mulq(p[j + ht], s);
                p[j] = static_cast<uint16_t>(addq(x, y));
                p[j + ht] = static_cast<uint16_t>(subq(x, y));
            }
        }
        t = ht;
    }
}

void intt(uint16_t *a, unsigned logn) {
    const size_t n = size_t{1} << logn;
    size_t t = 2;
    for (size_t m = n >> 1; m >= 1; m >>= 1) {
        const size_t ht = t >> 1;
        for (size_t i = 0; i < m; i++) {
            const uint32_t s = T.iroot[m + i];
            uint16_t *p = a + i * t;
            for (size_t j = 0; j < ht; j++) {
                uint32_t x = p[j], y = p[j + ht];
                p[j] = static_cast<uint16_t>(addq(x, y));
                p[j + ht] = static_cast<uint16_t>(mulq(subq(x, y), s));
            }
        }
        t <<= 1;
    }
    const uint32_t ninv = powq(n % Q, Q - 2);
    for (size_t j = 0; j < n; j++) a[j] = static_cast<uint16_t>(mulq(a[j], ninv));
}

void ntt_mul(uint16_t *a, const uint16_t *b, unsigned logn) {
    const size_t n = size_t{1} << logn;
    for (size_t j = 0; j < n; j++) a[j] = static_cast<uint16_t>(mulq(a[j], b[j]));
}

int modq_div_small(uint16_t *out, const int8_t *num, const int8_t *den, unsigned logn, uint16_t *tmp) {
    const size_t n = size_t{1} << logn;
    uint16_t *d = tmp, *pre = tmp + n;
    for (size_t j = 0; j < n; j++) {
        out[j] = modq_from_signed(num[j]);
        d[j] = modq_from_signed(den[j]);
    }
    ntt(out, logn);
    ntt(d, logn);
    uint32_t zero = batch_invq(d, n, pre);
    ntt_mul(out, d, logn);
    intt(out, logn);
    secure_zero(tmp, 2 * n * sizeof(uint16_t));
    return -static_cast<int>(zero);
}

int recompute_G(int8_t *G, const int8_t *f, const int8_t *g, const int8_t *F, unsigned logn, uint16_t *tmp) {
    const size_t n = size_t{1} << logn;
    uint16_t *t1 = tmp, *t2 = tmp + n, *pre = tmp + 2 * n;
    for (size_t j = 0; j < n; j++) {
        t1[j] = modq_from_signed(g[j]);
        t2[j] = modq_from_signed(F[j]);
    }
    ntt(t1, logn);
    ntt(t2, logn);
    ntt_mul(t1, t2, logn);
    for (size_t j = 0; j < n; j++) t2[j] = modq_from_signed(f[j]);
    ntt(t2, logn);
    uint32_t bad = batch_invq(t2, n, pre);
    ntt_mul(t1, t2, logn);
    intt(t1, logn);
    for (size_t j = 0; j < n; j++) {
        int32_t v = modq_to_signed(t1[j]);
        // |v| > 127  <=>  v + 127, taken as unsigned, exceeds 254
        bad |= static_cast<uint32_t>((uint64_t{254} - static_cast<uint32_t>(v + 127)) >> 63);
        G[j] = static_cast<int8_t>(v);
    }
    secure_zero(tmp, 3 * n * sizeof(uint16_t));
    return -static_cast<int>(bad);
}

}  // namespace kv::falcon
