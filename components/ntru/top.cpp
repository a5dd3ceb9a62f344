// The top level of NTRUSolve's ascent (Falcon specification v1.2, Algorithm
// 6 lines 11-12 and Algorithm 7 at degree n), where f, g are the small inputs
// and F, G end small: done in single words modulo the 31-bit prime p1 of
// common/mod31_tables.h and one floating-point FFT, in about 20 n bytes.
//
// F = F'(x^2) g(-x) and G = G'(x^2) f(-x) are never written out: in the NTT
// domain (slot k holds a value at root zeta_k), F'(x^2) at zeta_k is slot
// k >> 1 of F' transformed at degree n/2, a(-x) at zeta_k is slot k ^ 1 of a
// and the adjoint a*(x) = a(1/x) is slot n - 1 - k. Each round of Reduce
// computes the numerator F f* + G g* and the denominator f f* + g g* exactly
// modulo p (their coefficients stay far below p/2 for the schemes' keys: the
// numerator has at most 28 bits in measurements, the denominator at most
// 2n 128^2 < 2^26 always), divides them at the roots in floating point,
// rounds k, and applies (F, G) -= k (f, g) modulo p; after the first round
// F and G are kept as 16-bit coefficients. Rounds stop when k = 0.
//
// Exactness does not rest on the measured sizes: the result is accepted only
// when f G - g F = c holds modulo p1 and p2 with |F|, |G| < 2^15, which for
// |f|, |g| <= 128 and n <= 1024 bounds every coefficient of f G - g F far
// below p1 p2 / 2, so the equation holds over the integers. A numerator that
// exceeded p/2 would only cost extra rounds or a clean failure.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/mod31_tables.h"
#include "common/secure_zero.h"
#include "components/ntru/internal.h"

namespace kv::ntru {

namespace {

using mod31::PrimeTables;


// a <- NTT of the int8 polynomial src, scaled by R (Montgomery form), so that
// mmul(x, a[k]) = x a^(k).
void ntt_m8(uint32_t *a, const int8_t *src, unsigned logn, const PrimeTables &P) {
    const size_t n = size_t{1} << logn;
    for (size_t i = 0; i < n; i++) a[i] = mod31::from_signed(src[i], P.p);
    mod31::ntt(a, logn, P.gm, P);
    mod31::mul_scalar(a, P.r2, n, P);
}

// a <- NTT of the int16 polynomial src (normal form).
void ntt_16(uint32_t *a, const int16_t *src, unsigned logn, const PrimeTables &P) {
    const size_t n = size_t{1} << logn;
    for (size_t i = 0; i < n; i++) a[i] = mod31::from_signed(src[i], P.p);
    mod31::ntt(a, logn, P.gm, P);
}

// a <- inverse NTT of a, then the signed representatives in (-p/2, p/2).
void intt_signed(uint32_t *a, unsigned logn, const PrimeTables &P) {
    const size_t n = size_t{1} << logn;
    mod31::intt(a, logn, P.igm, P);
    mod31::mul_scalar(a, P.ninv[logn], n, P);
    for (size_t i = 0; i < n; i++) a[i] = static_cast<uint32_t>(mod31::to_signed(a[i], P.p));
}

// OR of |x| (one's complement for negatives) over the int32 values of a.
uint32_t or_mag(const uint32_t *a, size_t n) {
    uint32_t acc = 0;
    for (size_t i = 0; i < n; i++) {
        const uint32_t s = 0u - (a[i] >> 31);
        acc |= a[i] ^ s;
    }
    return acc;
}

// dst[i] <- src[i] as int16 (the values fit: checked by the caller).
void store16(int16_t *dst, const uint32_t *src, size_t n) {
    for (size_t i = 0; i < n; i++) dst[i] = static_cast<int16_t>(static_cast<int32_t>(src[i]));
}

}  // namespace

Status solve_top(const BigPoly &Fp, const BigPoly &Gp, const int8_t *f, const int8_t *g, unsigned logn, uint32_t c,
                 int32_t bound, const Output &out, unsigned fixed_rounds, Arena &arena) {
    const PrimeTables &P = mod31::PRIME1;
    const size_t n = size_t{1} << logn, h = n / 2, N = n / 2;
    // F' and G' are public-size words (|F'_i| < 2^30): residues, then their
    // NTTs at degree n/2, in place (Fp.w = Gp.w = 1, and Gp follows Fp).
    if (Fp.bits > 30 || Gp.bits > 30 || Fp.w != 1 || Gp.w != 1 || Gp.d != Fp.d + h) return Status::kLimit;
    uint32_t *S = Fp.d;  // the state: F', G' (lifted form) or F, G as int16
    for (size_t i = 0; i < n; i++) S[i] = mod31::from_signed(static_cast<int32_t>(S[i] << 1) >> 1, P.p);
    mod31::ntt(S, logn - 1, P.gm, P);
    mod31::ntt(S + h, logn - 1, P.gm, P);
    int16_t *Fs = reinterpret_cast<int16_t *>(S);
    int16_t *Gs = Fs + n;
    const size_t mark = arena.mark();

    // A failure of a size limit: with fixed rounds (keys), key generation
    // draws again.
    const Status limit = fixed_rounds != 0 ? Status::kOverflow : Status::kLimit;
    bool lifted = true;
    constexpr unsigned kMaxRounds = 16;
    unsigned round = 0;
    for (;; round++) {
        if (round == kMaxRounds) return Status::kLimit;
        arena.release(mark);
        uint32_t *X = arena.take<uint32_t>(n), *Y = arena.take<uint32_t>(n);
        if (X == nullptr || Y == nullptr) return Status::kLimit;
        // Numerator (into X) and denominator (into Y), in the NTT domain.
        {
            uint32_t *A = nullptr, *B = nullptr;
            const size_t inner = arena.mark();
            if (!lifted) {
                A = arena.take<uint32_t>(n);
                B = arena.take<uint32_t>(n);
                if (A == nullptr || B == nullptr) return Status::kLimit;
                ntt_16(A, Fs, logn, P);
                ntt_16(B, Gs, logn, P);
            }
            ntt_m8(X, f, logn, P);
            ntt_m8(Y, g, logn, P);
            // Slots k and n-1-k (a root and its inverse) together; in lifted
            // form also k ^ 1 (its negative), for the values of F and G.
            uint32_t fv[4], gv[4], Fv[4], Gv[4];  // secret: wiped after the loop
            for (size_t k = 0; k < n; k++) {
                const size_t kr = n - 1 - k;
                if (lifted ? (k & 1) != 0 || k > kr - 1 : k > kr) continue;  // public index
                size_t slot[4] = {k, kr, k ^ 1, kr ^ 1};
                const size_t cnt = lifted ? 4 : 2;
                for (size_t j = 0; j < cnt; j++) {
                    fv[j] = X[slot[j]];
                    gv[j] = Y[slot[j]];
                }
                for (size_t j = 0; j < cnt; j++) {
                    if (lifted) {
                        // F at zeta = F'(zeta^2) g(-zeta), G = G'(zeta^2) f(-zeta).
                        const size_t half = slot[j] >> 1;
                        Fv[j] = mod31::mmul(S[half], gv[j ^ 2], P);
                        Gv[j] = mod31::mmul(S[h + half], fv[j ^ 2], P);
                    } else {
                        Fv[j] = A[slot[j]];
                        Gv[j] = B[slot[j]];
                    }
                }
                for (size_t j = 0; j < cnt; j++) {
                    const size_t r = j ^ 1;  // the inverse root's index in slot[]
                    const uint32_t num =
                        mod31::add(mod31::mmul(Fv[j], fv[r], P), mod31::mmul(Gv[j], gv[r], P), P.p);
                    // fv, gv carry a factor R: one product of two needs R^-1 more.
                    const uint32_t den = mod31::mmul(
                        mod31::add(mod31::mmul(fv[j], fv[r], P), mod31::mmul(gv[j], gv[r], P), P.p), 1, P);
                    X[slot[j]] = num;
                    Y[slot[j]] = den;
                }
            }
            secure_zero(fv, sizeof fv);
            secure_zero(gv, sizeof gv);
            secure_zero(Fv, sizeof Fv);
            secure_zero(Gv, sizeof Gv);
            arena.release(inner);
        }
        intt_signed(X, logn, P);
        intt_signed(Y, logn, P);
        // k = round(num / den) at the roots: den's transform is real.
        Cplx *Z = arena.take<Cplx>(N);
        if (Z == nullptr) return Status::kLimit;
        double *Dr = reinterpret_cast<double *>(Y);  // N doubles over den's n words
        for (size_t j = 0; j < N; j++)
            Z[j] = Cplx{static_cast<double>(static_cast<int32_t>(Y[j])), static_cast<double>(static_cast<int32_t>(Y[j + N]))};
        fft_forward(Z, n);
        uint32_t vanish = 0;
        for (size_t j = 0; j < N; j++) {
            Dr[j] = Z[j].re;
            vanish |= static_cast<uint32_t>(!(Z[j].re > 0.0));
        }
        // Declassified failure decision: f and g vanish together at a root.
        if (declassify(vanish != 0)) return limit;
        for (size_t j = 0; j < N; j++)
            Z[j] = Cplx{static_cast<double>(static_cast<int32_t>(X[j])), static_cast<double>(static_cast<int32_t>(X[j + N]))};
        fft_forward(Z, n);
        for (size_t j = 0; j < N; j++) {
            const double inv = 1.0 / Dr[j];
            Z[j] = Cplx{Z[j].re * inv, Z[j].im * inv};
        }
        fft_inverse(Z, n);
        uint32_t big = 0, nz = 0;
        for (size_t i = 0; i < n; i++) {
            const double q = i < N ? Z[i].re : Z[i - N].im;
            big |= static_cast<uint32_t>(!(std::fabs(q) < 1073741824.0));  // 2^30 (NaN included)
            // Out-of-range values (failure, decided below) are cleared first.
            const uint64_t keep = 0 - static_cast<uint64_t>(std::fabs(q) < 1073741824.0);
            uint64_t qb;
            std::memcpy(&qb, &q, sizeof qb);
            qb &= keep;
            double qk;
            std::memcpy(&qk, &qb, sizeof qk);
            const int32_t k = static_cast<int32_t>(round_ct(qk));
            X[i] = static_cast<uint32_t>(k);
            nz |= static_cast<uint32_t>(k);
        }
        // Declassified failure decision: a multiplier beyond 30 bits (never
        // for keys).
        if (declassify(big != 0)) return limit;
        bool done = false;
        if (fixed_rounds != 0) {
            // The last of the fixed rounds must find F, G reduced (k = 0);
            // declassified failure decision (key generation draws again).
            if (round + 1 == fixed_rounds) {
                if (declassify(nz != 0)) return Status::kOverflow;
                break;
            }
        } else {
            // Declassified: k = 0 ends the rounds (Algorithm 7).
            done = declassify(nz == 0);
            if (done && !lifted) break;
        }
        arena.release(arena.end_of(X + n));
        // (F, G) -= k (f, g) modulo p; X holds k.
        for (size_t i = 0; i < n; i++) X[i] = mod31::from_signed(static_cast<int32_t>(X[i]), P.p);
        mod31::ntt(X, logn, P.gm, P);
        uint32_t *U = arena.take<uint32_t>(n), *V = arena.take<uint32_t>(n);
        if (U == nullptr || V == nullptr) return Status::kLimit;
        uint32_t mag = 0;
        if (lifted) {
            ntt_m8(U, f, logn, P);
            ntt_m8(V, g, logn, P);
            for (size_t k = 0; k < n; k += 2) {
                const uint32_t f0 = U[k], f1 = U[k + 1], g0 = V[k], g1 = V[k + 1];
                const uint32_t Fh = S[k >> 1], Gh = S[h + (k >> 1)];
                U[k] = mod31::sub(mod31::mmul(Fh, g1, P), mod31::mmul(X[k], f0, P), P.p);
                U[k + 1] = mod31::sub(mod31::mmul(Fh, g0, P), mod31::mmul(X[k + 1], f1, P), P.p);
                V[k] = mod31::sub(mod31::mmul(Gh, f1, P), mod31::mmul(X[k], g0, P), P.p);
                V[k + 1] = mod31::sub(mod31::mmul(Gh, f0, P), mod31::mmul(X[k + 1], g1, P), P.p);
            }
            intt_signed(U, logn, P);
            intt_signed(V, logn, P);
            mag = or_mag(U, n) | or_mag(V, n);
            // Declassified failure decision: the new F, G must fit 16 bits.
            if (declassify(mag >> 15) != 0) return limit;
            store16(Fs, U, n);
            store16(Gs, V, n);
            lifted = false;
        } else {
            for (int pass = 0; pass < 2; pass++) {
                int16_t *T16 = pass == 0 ? Fs : Gs;
                ntt_16(U, T16, logn, P);
                ntt_m8(V, pass == 0 ? f : g, logn, P);
                for (size_t k = 0; k < n; k++) U[k] = mod31::sub(U[k], mod31::mmul(X[k], V[k], P), P.p);
                intt_signed(U, logn, P);
                const uint32_t mg = or_mag(U, n);
                // Declassified failure decision: the new F or G must fit 16 bits.
                if (declassify(mg >> 15) != 0) return limit;
                store16(T16, U, n);
            }
        }
        if (done) break;
    }
    arena.release(mark);

    // f G - g F = c modulo p1 and p2 (exact over the integers, see above),
    // and |F_i|, |G_i| <= bound, decided once.
    uint32_t bad = 0;
    for (const PrimeTables *Q : {&mod31::PRIME1, &mod31::PRIME2}) {
        uint32_t *X = arena.take<uint32_t>(n), *Y = arena.take<uint32_t>(n);
        if (X == nullptr || Y == nullptr) return Status::kLimit;
        ntt_m8(X, f, logn, *Q);
        ntt_16(Y, Gs, logn, *Q);
        mod31::mul_pointwise(X, Y, n, *Q);
        ntt_m8(Y, g, logn, *Q);
        uint32_t *Z = arena.take<uint32_t>(n);
        if (Z == nullptr) return Status::kLimit;
        ntt_16(Z, Fs, logn, *Q);
        mod31::mul_pointwise(Y, Z, n, *Q);
        for (size_t k = 0; k < n; k++) X[k] = mod31::sub(X[k], Y[k], Q->p);
        mod31::intt(X, logn, Q->igm, *Q);
        mod31::mul_scalar(X, Q->ninv[logn], n, *Q);
        for (size_t i = 0; i < n; i++) bad |= X[i] ^ (i == 0 ? c % Q->p : 0u);
        arena.release(mark);
    }
    // Declassified failure decision: the candidate does not solve the equation.
    if (declassify(bad != 0)) return limit;
    uint32_t over = 0;
    const uint32_t lim = static_cast<uint32_t>(bound);
    for (size_t i = 0; i < n; i++) {
        const int32_t a = Fs[i], b = Gs[i];
        const uint32_t ma = static_cast<uint32_t>((a ^ (a >> 31)) - (a >> 31));
        const uint32_t mb = static_cast<uint32_t>((b ^ (b >> 31)) - (b >> 31));
        over |= ct::mask_lt32(lim, ma) | ct::mask_lt32(lim, mb);
    }
    // Declassified rejection decision: the solution exceeds the bound.
    if (declassify(over != 0)) return Status::kOverBound;
    for (size_t i = 0; i < n; i++) out.put(i, Fs[i], Gs[i]);
    return Status::kOk;
}

}  // namespace kv::ntru
