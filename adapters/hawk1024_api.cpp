// HAWK-1024 signing unit: the shared HAWK unit with the HAWK-1024 parameter set
// (logn = 10), and the size and name getters of its API.
#include "adapters/hawk_unit.h"

using Hawk1024Unit = kv::hawk_api::Unit<kv::hawk::HAWK1024>;
KV_SIGN_ENTRY_POINTS(hawk1024_, ATTACHED, Hawk1024Unit)

extern "C" {
size_t hawk1024_crypto_publickeybytes(void) { return Hawk1024Unit::PK; }
size_t hawk1024_crypto_secretkeybytes(void) { return Hawk1024Unit::SK; }
size_t hawk1024_crypto_bytes(void) { return Hawk1024Unit::SIG; }
const char *hawk1024_crypto_algname(void) { return "Hawk-1024"; }
}
