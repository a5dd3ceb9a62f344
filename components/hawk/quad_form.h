// The public quadratic form of a HAWK secret basis B = [[f, F], [g, G]]
// (HAWK document, Q = B* B): q00 = f f* + g g*, q01 = F f* + G g*,
// q11 = F F* + G G*, computed exactly through the NTT modulo p1.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// f, g, F, G: n coefficients each (int8). tmp: 4n words; on return it holds
// q00, q01 and q11 (n exact int32 coefficients each) at tmp, tmp + n and
// tmp + 2n; the last n words are scratch. Constant time.
void quad_form(unsigned logn, const int8_t *f, const int8_t *g, const int8_t *F, const int8_t *G, uint32_t *tmp);

}  // namespace kv::hawk
