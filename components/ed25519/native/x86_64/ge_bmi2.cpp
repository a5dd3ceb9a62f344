// The named group operations of ge.h on four 64-bit limbs (fe64.h): the
// template bodies the portable path also uses, instantiated for fe64, with
// the base tables converted at compile time and the results converted back
// to the portable representation at the boundary (a few dozen instructions
// against a hundred thousand).
#include "components/ed25519/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include "common/secure_zero.h"
#include "components/ed25519/ge_double_scalarmult.h"
#include "components/ed25519/ge_frombytes.h"
#include "components/ed25519/ge_scalarmult_base.h"
#include "components/ed25519/ge_tobytes.h"

namespace kv::ed25519 {
namespace {

#include "components/ed25519/base_tables.inc"

// Runs the group operations on fe64 limbs while callers keep seeing the portable representation.
// Each entry point converts its point inputs, if it has any, calls the shared template body, then
// converts the result back or encodes it to bytes. The precomputed base tables skip the run-time
// conversion, since they are repacked during compilation and stay read-only. A separate predicate
// combines the ADX bit, read once, with the general AVX2 check, and it has to hold before an entry
// point is called.
constexpr GePrecomp<fe64> pack(const ge_precomp &p) {
    return {fe64_pack_reduced(p.yplusx), fe64_pack_reduced(p.yminusx), fe64_pack_reduced(p.xy2d)};
}

struct Tables64 {
    GePrecomp<fe64> base[32][8];
    GePrecomp<fe64> odd[64];
};

constexpr Tables64 make_tables64() {
    Tables64 t{};
    for (int i = 0; i < 32; i++)
        for (int j = 0; j < 8; j++) t.base[i][j] = pack(kBaseTable[i][j]);
    for (int k = 0; k < 64; k++) t.odd[k] = pack(kBaseOdd[k]);
    return t;
}

// Entries are 96 bytes, so with 32-byte alignment each of an entry's three 32-byte loads stays
// inside one 64-byte cache line. The 256 + 64 entries take 30720 bytes.
alignas(32) constexpr Tables64 kTables64 = make_tables64();

bool detect_adx() {
#if defined(_MSC_VER) && !defined(__clang__)
    int r[4];
    __cpuid(r, 0);
    // Leaf 7 is meaningful only if the highest supported leaf reaches it; the other branch gets
    // the same test from __get_cpuid_count, which returns 0. ADX is bit 19 of EBX.
    if (r[0] < 7) return false;
    __cpuidex(r, 7, 0);
    return (r[1] >> 19) & 1;
#else
    unsigned a, b, c, d;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b >> 19) & 1;
#endif
}

// Read once, when the library loads.
const bool g_adx = detect_adx();
#if defined(KV_TEST_HOOKS)
bool g_assume_adx = false;
#endif

template <class P3>
void p3_to_fe64(GeP3<fe64> &r, const P3 &p) {
    fe64_from_fe(r.X, p.X);
    fe64_from_fe(r.Y, p.Y);
    fe64_from_fe(r.Z, p.Z);
    fe64_from_fe(r.T, p.T);
}

}  // namespace

bool use_bmi2_adx() {
#if defined(KV_TEST_HOOKS)
    if (g_assume_adx) return cpu::use_avx2();
#endif
    return g_adx && cpu::use_avx2();
}

#if defined(KV_TEST_HOOKS)
void assume_adx_for_testing(bool on) { g_assume_adx = on; }
#endif

void ge_scalarmult_base_bmi2(ge_p3 *h, const uint8_t a[32]) {
    GeP3<fe64> r;
    scalarmult_base(r, a, kTables64.base,
                    [](GePrecomp<fe64> &t, const GePrecomp<fe64> row[8], int8_t b) { select_row_avx2(t, row, b); });
    fe_from_fe64(h->X, r.X);
    fe_from_fe64(h->Y, r.Y);
    fe_from_fe64(h->Z, r.Z);
    fe_from_fe64(h->T, r.T);
    // The projective coordinates depend on how the scalar was processed, beyond what the encoded
    // point shows, so the stack copy is wiped.
    secure_zero(&r, sizeof r);
}

void ge_double_scalarmult_vartime_bmi2(ge_p2 *r, const uint8_t a[32], const ge_p3 *A, const uint8_t b[32]) {
    GeP3<fe64> a64;
    p3_to_fe64(a64, *A);
    GeP2<fe64> r64;
    double_scalarmult_vartime(r64, a, a64, b, kTables64.odd);
    fe_from_fe64(r->X, r64.X);
    fe_from_fe64(r->Y, r64.Y);
    fe_from_fe64(r->Z, r64.Z);
}

int ge_frombytes_negate_vartime_bmi2(ge_p3 *h, const uint8_t s[32]) {
    GeP3<fe64> r;
    // A rejected encoding returns before any conversion, leaving h untouched.
    if (frombytes_negate_vartime(r, s) != 0) return -1;
    fe_from_fe64(h->X, r.X);
    fe_from_fe64(h->Y, r.Y);
    fe_from_fe64(h->Z, r.Z);
    fe_from_fe64(h->T, r.T);
    return 0;
}

void ge_tobytes_bmi2(uint8_t s[32], const ge_p2 *h) {
    fe64 x, y, z;
    fe64_from_fe(x, h->X);
    fe64_from_fe(y, h->Y);
    fe64_from_fe(z, h->Z);
    encode_point(s, x, y, z);
    secure_zero(&x, sizeof x);
    secure_zero(&y, sizeof y);
    secure_zero(&z, sizeof z);
}

}  // namespace kv::ed25519
#endif
