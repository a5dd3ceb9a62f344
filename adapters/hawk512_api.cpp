// HAWK-512 signing unit: the shared HAWK unit with the HAWK-512 parameter set
// (logn = 9), and the size and name getters of its API.
#include "adapters/hawk_unit.h"

KV_HAWK_UNIT(hawk512_, kv::hawk::HAWK512, "Hawk-512")
