// Falcon verification (Falcon specification v1.2, Algorithm 16) with the
// signature forms of section 3.11.3: the padded fixed-length form and the
// unpadded form. All inputs are public: variable time.
#include <cstring>

#include "components/falcon/codec.h"
#include "components/falcon/falcon.h"
#include "components/falcon/hash_to_point.h"
#include "components/falcon/modq.h"

namespace kv::falcon {

namespace {

// Two arrays of the degree's size: h (then s2 h mod q) and s2 (then c);
// the norm of s2 is taken before s2 is reduced modulo q in place.
template <size_t N>
int verify_at(const Params &p, const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk) {
    const unsigned logn = p.logn;
    // 1. header of the signature
    if (siglen < 1 + NONCE_BYTES || sig[0] != p.sig_header()) return -1;
    // 2. public key: header, then n values below q
    uint16_t h[N];
    if (pk[0] != p.pk_header() || modq_decode(h, logn, pk + 1, p.pk_bytes - 1) != p.pk_bytes - 1) return -1;
    // 3. Decompress s2 from what follows the nonce
    const uint8_t *part = sig + 1 + NONCE_BYTES;
    const size_t part_len = siglen - 1 - NONCE_BYTES;
    if (part_len == 0) return -1;
    int16_t s2[N];
    const size_t used = comp_decode(s2, logn, part, part_len);
    if (used == 0) return -1;
    // 4. anything after the code: only the zero padding of the fixed length
    if (used < part_len) {
        if (part_len != p.comp_bytes()) return -1;
        for (size_t j = used; j < part_len; j++) {
            if (part[j] != 0) return -1;
        }
    }
    // 5. s1 = c - s2 h mod q, normalised to (-q/2, q/2], and the norm bound
    uint64_t norm = 0;
    for (size_t j = 0; j < N; j++) norm += static_cast<uint64_t>(int64_t{s2[j]} * s2[j]);
    uint16_t *t = reinterpret_cast<uint16_t *>(s2);  // the same storage, as residues
    for (size_t j = 0; j < N; j++) t[j] = modq16::from_signed<ModQ>(s2[j]);
    modq16::ntt<ModQ>(t, logn);
    modq16::ntt_mul<ModQ>(h, t, logn);  // NTT(h) NTT(s2) / R
    modq16::intt<ModQ>(h, logn);        // 2^logn s2 h / R
    uint16_t *c = t;  // s2 is no longer needed
    hash_to_point(c, logn, sig + 1, m, mlen);
    const uint32_t scale = modq16::TABLES<ModQ>.scale[logn];  // R^2 / 2^logn
    for (size_t j = 0; j < N; j++) {
        const uint32_t s2h = modq16::mmul<ModQ>(h[j], scale);
        const int64_t s1 = modq16::to_signed<ModQ>(modq16::sub<ModQ>(c[j], s2h));
        norm += static_cast<uint64_t>(s1 * s1);
    }
    return norm <= p.beta2 ? 0 : -1;
}

}  // namespace

int verify(const Params &p, const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk) {
    return p.logn == 9 ? verify_at<N_MAX / 2>(p, sig, siglen, m, mlen, pk)
                       : verify_at<N_MAX>(p, sig, siglen, m, mlen, pk);
}

}  // namespace kv::falcon
