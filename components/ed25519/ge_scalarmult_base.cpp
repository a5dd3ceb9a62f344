// Fixed-base multiplication (ge_scalarmult_base.h) on the portable
// representation, and the dispatcher between it and the x86-64 twin.
#include "components/ed25519/ge_scalarmult_base.h"

#include "components/ed25519/native/x86_64/kernels.h"

namespace kv::ed25519 {
namespace {

#include "components/ed25519/base_tables.inc"

}  // namespace

void ge_scalarmult_base_portable(ge_p3 *h, const uint8_t a[32]) {
    scalarmult_base(*h, a, kBaseTable, [](ge_precomp &t, const ge_precomp row[8], int8_t b) { select_row(t, row, b); });
}

void ge_scalarmult_base(ge_p3 *h, const uint8_t a[32]) {
#if KV_HAVE_AVX2_KERNELS
    if (use_bmi2_adx()) return ge_scalarmult_base_bmi2(h, a);
#endif
    ge_scalarmult_base_portable(h, a);
}

}  // namespace kv::ed25519
