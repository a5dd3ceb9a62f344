// Check of a private RSA result before it is released: a fault in the CRT
// computation, or a secret key whose fields do not belong together (a wrong
// dP, dQ or qInv, p < q, p = q ...), yields a value that is not an e-th root
// of the input; releasing it would hand out a useless signature and, from a
// faulty CRT half, a factor of n. The result is raised to e modulo n = p·q
// and compared with the input in constant time.
#pragma once
#include <cstdint>

#include "components/rsa/params.h"

namespace kv::rsa {

// s: the private result (L bytes); em: what was given to the private
// operation (L bytes); sk: the secret key (p and q are its first two F-byte
// fields). Returns 0 when s^e mod p·q equals em for the family's e = p.e;
// -1 otherwise (also when p·q is not an L-byte odd integer above s). The key
// bytes carry no exponent, so this is also what refuses a key of the other
// exponent family (its dP, dQ invert 3 where the family has 65537, or the
// reverse): its result is no e-th root, and a signature its own family could
// not verify is never released. Reads only; costs one public operation and
// one F-by-F-byte multiplication.
[[nodiscard]] int check_private_result(const Params &p, const uint8_t *s, const uint8_t *em, const uint8_t *sk);

}  // namespace kv::rsa
