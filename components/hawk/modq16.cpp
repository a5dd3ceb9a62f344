// The arithmetic modulo HAWK's q = 61441 (components/hawk/modq16.h): the
// functions of common/modq16.h and their twins, instantiated for it.
#include "components/hawk/modq16.h"

#include "common/modq16_impl.h"

KV_MODQ16_INSTANTIATE(kv::hawk::ModQ)
