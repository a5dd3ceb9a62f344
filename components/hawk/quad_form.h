// The public quadratic form of a HAWK secret basis B = [[f, F], [g, G]]
// (HAWK document, Q = B* B): q00 = f f* + g g*, q01 = F f* + G g*,
// q11 = F F* + G G*, computed exactly through the NTT modulo p1.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

// f, g: n coefficients (int8); F, G: n coefficients (|F_i|, |G_i| < 2^15).
// q00, q01, q11: n exact coefficients each. tmp: 4n words. Constant time.
void quad_form(unsigned logn, const int8_t *f, const int8_t *g, const int16_t *F, const int16_t *G, int32_t *q00,
               int32_t *q01, int32_t *q11, uint32_t *tmp);

}  // namespace kv::hawk
