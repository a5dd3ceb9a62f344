// RSA-3072 PSS: RSASSA-PSS (RFC 8017) with SHA-256, MGF1-SHA-256 and a 32-byte salt,
// modulus of 3072 bits, public exponent 65537.
#include "adapters/rsa_unit.h"

KV_SIGN_ENTRY_POINTS(rsa3072pss_, DETACHED, RsaUnit<kv::rsa::Params{3072, 65537}>)
