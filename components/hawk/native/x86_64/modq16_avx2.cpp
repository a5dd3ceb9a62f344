// The AVX2 twins of the arithmetic modulo HAWK's q = 61441
// (components/hawk/modq16.h), instantiated from
// common/native/x86_64/modq16_avx2.h.
#include "common/native/x86_64/modq16_avx2.h"

#include "components/hawk/modq16.h"

KV_MODQ16_INSTANTIATE_AVX2(kv::hawk::ModQ)
