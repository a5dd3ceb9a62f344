// The moduli of tests/cpp/common/test_modq16_twins.cpp: Falcon's and HAWK's
// (with the schemes' roots of unity) and a third prime = 1 mod 2048. The test
// links no scheme and instantiates the arithmetic for these itself
// (test_modq16_twins.cpp, and modq16_twins_avx2.cpp for the AVX2 twins).
#pragma once
#include "common/modq16.h"

namespace kv::modq16::test {

using FalconQ = Modulus<12289, 7>;
using HawkQ = Modulus<61441, 34670>;
using OtherQ = Modulus<18433, 17660>;

}  // namespace kv::modq16::test
