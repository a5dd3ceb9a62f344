// Falcon-512 / Falcon-1024 (Falcon specification v1.2): key generation,
// signing and verification over caller buffers, selected by logn (9 or 10).
// The randomised operations take their random bytes as arguments
// (deterministic twins); api.cpp draws them from randombytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "components/falcon/params.h"
#include "components/falcon/sampler.h"

namespace kv::falcon {

// Views of a decoded secret key (f, g, F from the encoding and G
// recomputed), whatever the storage: writable for decoding, read-only for
// the rest.
struct BasisOut {
    int8_t *f, *g, *F, *G;
};
struct Basis {
    const int8_t *f, *g, *F, *G;
};

// Storage for a decoded secret key of degree up to N: signing sizes it for
// its own degree, SecretBasis holds any.
template <size_t N>
struct BasisOf {
    int8_t f[N], g[N], F[N], G[N];
    operator BasisOut() { return {f, g, F, G}; }
    operator Basis() const { return {f, g, F, G}; }
};
using SecretBasis = BasisOf<N_MAX>;

// Decodes sk (p.sk_bytes) and recomputes G = g F / f mod q. Returns 0, or -1
// on a wrong header, an excluded coefficient pattern, f not invertible modulo
// q, or a coefficient of G outside [-127, 127].
[[nodiscard]] int decode_secret_key(const Params &p, BasisOut b, const uint8_t *sk);

// Public key coefficients h = g / f mod q of a decoded basis. Returns 0, or -1
// when f is not invertible modulo q.
[[nodiscard]] int public_from_basis(const Params &p, uint16_t *h, Basis b);

// One coefficient of f or g: D_{Z, sigma_fg, 0} with sigma_fg = 1.17
// sqrt(q / 2n) (Algorithm 5, lines 3 and 4), from 9 bytes of src: a 64-bit
// big-endian value against the reverse cumulative table of |z|, then a sign
// bit. Constant time.
int32_t gaussian_fg(const Params &p, ByteSource &src);

// Key generation from a 48-byte seed (SHAKE256 stream of the seed feeds the
// Gaussian sampling of f and g). Writes pk (p.pk_bytes) and sk (p.sk_bytes).
// Returns 0, or -1 when the key does not encode (or the NTRU solver is absent).
[[nodiscard]] int keygen_from_seed(const Params &p, uint8_t *pk, uint8_t *sk, const uint8_t seed[SEED_BYTES]);

// FFT of a small polynomial (coefficients of f, g, F or G): out gets 2^logn
// doubles. Signing recomputes these forms where it needs them instead of
// keeping the expanded basis on the stack.
void small_to_fft(double *out, const int8_t *a, unsigned logn);

// Checks the NTRU equation f G - g F = q over Z for a decoded basis. Returns
// 0, or -1 when the equation does not hold (b is then not a Falcon basis).
// Signing makes the same check inside its own work area (sign_core); this
// stand-alone form (48 KB of stack) serves callers that only inspect a key.
[[nodiscard]] int check_basis(const Params &p, Basis b);

// One sampling attempt of Sign (Algorithm 10, lines 3 to 9): the target of
// the hashed point c, ffSampling with bytes from src, then s = (t - z) B,
// computed as s1 = c - (z0 g + z1 G), s2 = z0 f + z1 F (the FFT forms of the
// basis recomputed on the fly). Writes s2 and returns 1 when
// ||(s1, s2)||^2 <= floor(beta^2) and s2 compresses into p.comp_bytes(), 0
// when the candidate is rejected (too long or not compressible: one secret-
// free bit, s2 stays secret), -1 when a leaf's sigma' is out of range (not a
// usable Falcon key).
[[nodiscard]] int sample_signature(const Params &p, Basis b, const uint16_t *c, ByteSource &src, int16_t *s2);

// What signing needs once the key has passed its checks: writes the nonce
// into sig[1..41), the hashed point c (n values) and the 48-byte sampler
// seed; returns 0, or -1 (a failed draw) to stop.
struct SignPrepare {
    void *ctx;
    int (*fn)(void *ctx, uint8_t *sig, uint16_t *c, uint8_t *seed);
};

// Lines 3 to 11 of Sign: checks f G - g F = q, calls prepare, then samples
// with the SHAKE256 stream of the seed until a candidate is short and
// compresses into the field, then writes header and zero padding. Returns 0,
// or -1 when the basis is not usable (before prepare runs) or prepare fails.
[[nodiscard]] int sign_core(const Params &p, uint8_t *sig, Basis b, const SignPrepare &prepare);

// Signing with given nonce and sampler seed: writes the fixed-length
// signature (p.sig_bytes) of m under sk. Returns 0, or -1 when sk does not
// decode or is not a usable basis (sig untouched then).
[[nodiscard]] int sign_with_randomness(const Params &p, uint8_t *sig, const uint8_t *m, size_t mlen, const uint8_t *sk,
                         const uint8_t nonce[NONCE_BYTES], const uint8_t seed[SEED_BYTES]);

// Verification of sig[0..siglen) for m under pk (p.pk_bytes), with the
// checks and order of the signing interface. Returns 0 when valid, else -1.
[[nodiscard]] int verify(const Params &p, const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);

}  // namespace kv::falcon
