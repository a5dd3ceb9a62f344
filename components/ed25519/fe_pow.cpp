// Inversion and the square-root exponent on the portable representation
// (the chains in fe_pow.h).
#include "components/ed25519/fe_pow.h"

#include "components/ed25519/fe.h"

namespace kv::ed25519 {

void fe_invert(fe &h, const fe &f) { fe_invert_chain(h, f); }

void fe_pow22523(fe &h, const fe &f) { fe_pow22523_chain(h, f); }

}  // namespace kv::ed25519
