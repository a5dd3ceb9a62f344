// The three ML-DSA parameter sets behind one runtime table, so that vector
// files naming a set ("ML-DSA-44", ...) can call the deterministic algorithms.
#pragma once
#include <stdexcept>
#include <string>

#include "components/mldsa/mldsa.h"

namespace kv::test {

// Lets a set chosen by name at run time reach algorithms that are templates over the set. make_set
// fills a row with the sizes and function pointers of one instantiation, kSets holds the rows, and
// set_named finds one. Callers size their key and signature buffers from the same row whose
// functions they call, because the pointers carry no buffer lengths for the outputs.
struct MldsaSet {
    const char *name;
    size_t pk_bytes, sk_bytes, sig_bytes;
    void (*keygen)(uint8_t *, uint8_t *, const uint8_t *);
    int (*sign_mu)(uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *);
    int (*sign_mu_bounded)(uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *, uint32_t, uint32_t *);
    int (*sign_internal)(uint8_t *, const uint8_t *, size_t, const uint8_t *, const uint8_t *);
    int (*sign_message)(uint8_t *, const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *,
                        const uint8_t *);
    int (*verify_mu)(const uint8_t *, size_t, const uint8_t *, const uint8_t *);
    int (*verify_internal)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
    int (*verify_message)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *, size_t,
                          const uint8_t *);
};

// The values follow the field order of MldsaSet. The three sizes share a type, so swapping them
// would still compile.
template <mldsa::Params P>
constexpr MldsaSet make_set(const char *name) {
    return {name,
            P.pk_bytes,
            P.sk_bytes,
            P.sig_bytes,
            &mldsa::keygen_internal<P>,
            &mldsa::sign_mu<P>,
            &mldsa::sign_mu_bounded<P>,
            &mldsa::sign_internal<P>,
            &mldsa::sign_message<P>,
            &mldsa::verify_mu<P>,
            &mldsa::verify_internal<P>,
            &mldsa::verify_message<P>};
}

inline const MldsaSet kSets[3] = {make_set<mldsa::ML_DSA_44>("ML-DSA-44"), make_set<mldsa::ML_DSA_65>("ML-DSA-65"),
                                  make_set<mldsa::ML_DSA_87>("ML-DSA-87")};

// Compares the whole name, so "44" alone throws. The reference points into kSets and stays valid
// while the program runs.
inline const MldsaSet &set_named(const std::string &name) {
    for (const auto &s : kSets)
        if (name == s.name) return s;
    throw std::runtime_error("unknown parameter set " + name);
}

}  // namespace kv::test
