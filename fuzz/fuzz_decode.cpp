// Fuzz target: the decoders of public keys and signatures, below the
// verification shortcuts that reject early: Falcon's public-key values
// (14 bits modulo q) and compressed signature, HAWK's public key and
// signature, ML-DSA's hint section. Selector byte, then the encoding. A
// decoding that succeeds must re-encode to the same bytes where the format is
// canonical.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "components/falcon/codec.h"
#include "components/falcon/params.h"
#include "components/hawk/codec.h"
#include "components/hawk/params.h"
#include "components/mldsa/encoding.h"
#include "components/mldsa/params.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<uint8_t> exact(const uint8_t *data, size_t size, size_t n) {
    std::vector<uint8_t> out(n, 0);
    std::memcpy(out.data(), data, size < n ? size : n);
    return out;
}

void falcon_public(const kv::falcon::Params &p, const uint8_t *data, size_t size) {
    const size_t n = size_t{1} << p.logn, len = p.pk_bytes - 1;
    std::vector<uint8_t> in = exact(data, size, len);
    std::vector<uint16_t> h(n);
    if (kv::falcon::modq_decode(h.data(), p.logn, in.data(), in.size()) != len) return;
    std::vector<uint8_t> again(len);
    check(kv::falcon::modq_encode(again.data(), h.data(), p.logn) == len);
    check(again == in);
}

void falcon_signature(const kv::falcon::Params &p, const uint8_t *data, size_t size) {
    const size_t n = size_t{1} << p.logn;
    // Any length up to the padded body, so that running out is reached too.
    std::vector<uint8_t> in(data, data + (size < p.comp_bytes() ? size : p.comp_bytes()));
    std::vector<int16_t> s2(n);
    const size_t used = kv::falcon::comp_decode(s2.data(), p.logn, in.data(), in.size());
    if (used == 0) return;
    check(used <= in.size());
    std::vector<uint8_t> again(in.size());
    check(kv::falcon::comp_encode(again.data(), again.size(), s2.data(), p.logn) == used);
    check(std::memcmp(again.data(), in.data(), used) == 0);
}

void hawk_public(const kv::hawk::Params &P, const uint8_t *data, size_t size) {
    std::vector<uint8_t> in = exact(data, size, P.pk_bytes);
    std::vector<int16_t> q00(P.n), q01(P.n);
    if (!kv::hawk::decode_public(P, in.data(), q00.data(), q01.data())) return;
}

void hawk_signature(const kv::hawk::Params &P, const uint8_t *data, size_t size) {
    std::vector<uint8_t> in = exact(data, size, P.sig_bytes);
    std::vector<int16_t> s1(P.n);
    if (!kv::hawk::decode_signature(P, in.data(), s1.data())) return;
    std::vector<uint8_t> again(P.sig_bytes);
    check(kv::hawk::encode_signature(P, in.data(), s1.data(), again.data()));
    check(again == in);
}

template <int K, int OMEGA>
void mldsa_hints(const uint8_t *data, size_t size) {
    std::vector<uint8_t> in = exact(data, size, OMEGA + K);
    kv::mldsa::Poly h[K];
    if (!kv::mldsa::unpack_hints<K, OMEGA>(h, in.data())) return;
    // A decoded hint vector has at most OMEGA ones, each a 0/1 coefficient.
    int ones = 0;
    for (int i = 0; i < K; i++)
        for (int j = 0; j < kv::mldsa::N; j++) {
            check(h[i].c[j] == 0 || h[i].c[j] == 1);
            ones += h[i].c[j];
        }
    check(ones == in[OMEGA + K - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t sel = data[0];
    data++, size--;
    switch (sel % 9) {
        case 0: falcon_public(kv::falcon::FALCON512, data, size); break;
        case 1: falcon_public(kv::falcon::FALCON1024, data, size); break;
        case 2: falcon_signature(kv::falcon::FALCON512, data, size); break;
        case 3: falcon_signature(kv::falcon::FALCON1024, data, size); break;
        case 4: hawk_public(sel & 0x10 ? kv::hawk::HAWK1024 : kv::hawk::HAWK512, data, size); break;
        case 5: hawk_signature(sel & 0x10 ? kv::hawk::HAWK1024 : kv::hawk::HAWK512, data, size); break;
        case 6: mldsa_hints<4, 80>(data, size); break;
        case 7: mldsa_hints<6, 55>(data, size); break;
        case 8: mldsa_hints<8, 75>(data, size); break;
    }
    return 0;
}
