// HAWK-512 signing unit: the shared HAWK unit with the HAWK-512 parameter set
// (logn = 9), and the size and name getters of its API.
#include "adapters/hawk_unit.h"

using Hawk512Unit = kv::hawk_api::Unit<kv::hawk::HAWK512>;
KV_SIGN_ENTRY_POINTS(hawk512_, ATTACHED, Hawk512Unit)

extern "C" {
size_t hawk512_crypto_publickeybytes(void) { return Hawk512Unit::PK; }
size_t hawk512_crypto_secretkeybytes(void) { return Hawk512Unit::SK; }
size_t hawk512_crypto_bytes(void) { return Hawk512Unit::SIG; }
const char *hawk512_crypto_algname(void) { return "Hawk-512"; }
}
