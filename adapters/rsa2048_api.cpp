// RSA-2048 PSS: RSASSA-PSS (RFC 8017) with SHA-256, MGF1-SHA-256 and a 32-byte salt,
// modulus of 2048 bits, public exponent 65537.
#include "adapters/rsa_unit.h"

KV_SIGN_ENTRY_POINTS(rsa2048pss_, DETACHED, RsaUnit<kv::rsa::Params{2048, 65537}>)
