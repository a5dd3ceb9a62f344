// RSA-2048 (e=3) PSS: RSASSA-PSS (RFC 8017) with SHA-256, MGF1-SHA-256 and a 32-byte salt,
// modulus of 2048 bits, public exponent 3.
#include "adapters/rsa_unit.h"

KV_SIGN_ENTRY_POINTS(rsa2048e3pss_, DETACHED, RsaUnit<kv::rsa::Params{2048, 3}>)
