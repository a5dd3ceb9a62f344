// HAWK-1024 signing unit: the shared HAWK unit with the HAWK-1024 parameter set
// (logn = 10), and the size and name getters of its API.
#include "adapters/hawk_unit.h"

KV_HAWK_UNIT(hawk1024_, kv::hawk::HAWK1024, "Hawk-1024")
