// The AVX2 twins of common/modq16.h for the moduli of the twin test, in a
// translation unit of their own (common/native/x86_64/modq16_avx2.h says
// why).
#include "common/native/x86_64/modq16_avx2.h"

#include "tests/cpp/common/modq16_moduli.h"

KV_MODQ16_INSTANTIATE_AVX2(kv::modq16::test::FalconQ)
KV_MODQ16_INSTANTIATE_AVX2(kv::modq16::test::HawkQ)
KV_MODQ16_INSTANTIATE_AVX2(kv::modq16::test::OtherQ)
