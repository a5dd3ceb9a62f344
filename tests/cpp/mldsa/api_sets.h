// The C signing interface of the three ML-DSA sets: their rows of the family
// table (common/family.h; the targets including this are built with
// KV_WITH_MLDSA alone, so the table holds these three rows only).
#pragma once
#include <stdexcept>
#include <string>

#include "common/family.h"

namespace kv::test {

using MldsaApi = kv::Family;
static_assert(kv::kFamilyCount == 3, "build with KV_WITH_MLDSA alone");
inline constexpr const MldsaApi (&kApis)[3] = kv::kFamilies;

// The row of "ML-DSA-44", "ML-DSA-65" or "ML-DSA-87".
inline const MldsaApi &api_named(const std::string &name) {
    for (const auto &a : kApis)
        if (name == a.name) return a;
    throw std::runtime_error("unknown parameter set " + name);
}

}  // namespace kv::test
