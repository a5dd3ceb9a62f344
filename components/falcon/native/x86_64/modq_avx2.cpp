// The AVX2 twins of the arithmetic modulo Falcon's q = 12289
// (components/falcon/modq.h), instantiated from
// common/native/x86_64/modq16_avx2.h.
#include "common/native/x86_64/modq16_avx2.h"

#include "components/falcon/modq.h"

KV_MODQ16_INSTANTIATE_AVX2(kv::falcon::ModQ)
