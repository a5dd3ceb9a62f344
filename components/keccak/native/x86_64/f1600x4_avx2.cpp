// Four Keccak-f[1600] permutations in AVX2 (FIPS 202 section 3.3): lane i of
// the four states shares one 256-bit register, so every step mapping (theta,
// rho, pi, chi, iota) runs on the four states at once. Twin of
// f1600x4_portable.
//
// Two forms, chosen at run time (cpu::slow_vector_shifts):
//  - f1600x4_avx2_shifts, intrinsics: the rounds go in pairs between the
//    caller's state and a copy on the stack, each round computing one output
//    row at a time with its lanes read straight from memory (the sixteen
//    registers hold the D words and one row). The fewest instructions, for
//    processors with two or more shift pipes.
//  - f1600x4_avx2_muls, for AMD family 17h (Zen, Zen 2), where the 256-bit
//    shifts and the vector stores share one pipe, which then bounds the
//    round: with GCC and Clang, inline assembly written by
//    tools/gen_f1600x4_avx2.py (f1600x4_avx2_rounds.inc, where the shape is
//    described): row 4 of each round stays in registers (five stores fewer),
//    six rotations are 16-bit multiplies and two a byte shuffle and rol 1
//    (fourteen shifts fewer), and the register allocation and instruction
//    order are fixed there (the compilers' own schedules of that code spill).
//    Other compilers use the intrinsics form.
#include "components/keccak/keccak4.h"
#include "components/keccak/native/x86_64/kernels.h"

#if KV_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <cstddef>

#include "common/secure_zero.h"
#include "components/keccak/f1600_body.h"
#include "components/keccak/round_constants.h"

#if KV_HAVE_GNU_ASM
#define KV_F1600X4_ASM 1
#include "components/keccak/native/x86_64/f1600x4_avx2_rounds.inc"
#else
#define KV_F1600X4_ASM 0
#endif

namespace kv::keccak {
namespace {

using V = __m256i;

template <int N>
KV_TARGET_AVX2 KV_ALWAYS_INLINE V rol(V x) {
    if constexpr (N == 0) {
        return x;
    } else if constexpr (N == 1) {
        // x + x is the left shift by one on any vector port (shifts have two).
        return _mm256_or_si256(_mm256_add_epi64(x, x), _mm256_srli_epi64(x, 63));
    } else if constexpr (N == 8) {
        // A byte rotation is one shuffle.
        const V r8 = _mm256_setr_epi8(7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14,  //
                                      7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14);
        return _mm256_shuffle_epi8(x, r8);
    } else if constexpr (N == 56) {
        const V r56 = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8,  //
                                       1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8);
        return _mm256_shuffle_epi8(x, r56);
    } else {
        return _mm256_or_si256(_mm256_slli_epi64(x, N), _mm256_srli_epi64(x, 64 - N));
    }
}

KV_TARGET_AVX2 KV_ALWAYS_INLINE V vxor(V a, V b) { return _mm256_xor_si256(a, b); }
KV_TARGET_AVX2 KV_ALWAYS_INLINE V vload(const V *p) { return _mm256_load_si256(p); }

// chi on one output row: e[x] = b[x] ^ (~b[x+1] & b[x+2]).
KV_TARGET_AVX2 KV_ALWAYS_INLINE void chi_row(V *e, V b0, V b1, V b2, V b3, V b4) {
    e[0] = vxor(b0, _mm256_andnot_si256(b1, b2));
    e[1] = vxor(b1, _mm256_andnot_si256(b2, b3));
    e[2] = vxor(b2, _mm256_andnot_si256(b3, b4));
    e[3] = vxor(b3, _mm256_andnot_si256(b4, b0));
    e[4] = vxor(b4, _mm256_andnot_si256(b0, b1));
}

KV_TARGET_AVX2 KV_ALWAYS_INLINE V parity(const V *a, int x) {
    return vxor(vxor(vxor(vload(a + x), vload(a + x + 5)), vxor(vload(a + x + 10), vload(a + x + 15))),
                vload(a + x + 20));
}

// One round from a to e, one output row at a time (the lanes read straight
// from memory, so only the D words and one row live in registers).
KV_TARGET_AVX2 KV_ALWAYS_INLINE void round4(const V *KV_KECCAK_RESTRICT a, V *KV_KECCAK_RESTRICT e,
                                                  uint64_t rc) {
    // theta
    const V c0 = parity(a, 0), c1 = parity(a, 1), c2 = parity(a, 2), c3 = parity(a, 3), c4 = parity(a, 4);
    const V d0 = vxor(c4, rol<1>(c1)), d1 = vxor(c0, rol<1>(c2)), d2 = vxor(c1, rol<1>(c3));
    const V d3 = vxor(c2, rol<1>(c4)), d4 = vxor(c3, rol<1>(c0));
    // rho and pi (output row y takes B[y, 2x+3y] = rol(A[x, y], r[x, y])), chi, iota
    chi_row(e, vxor(vload(a + 0), d0), rol<44>(vxor(vload(a + 6), d1)), rol<43>(vxor(vload(a + 12), d2)),
            rol<21>(vxor(vload(a + 18), d3)), rol<14>(vxor(vload(a + 24), d4)));
    e[0] = vxor(e[0], _mm256_set1_epi64x(static_cast<long long>(rc)));
    chi_row(e + 5, rol<28>(vxor(vload(a + 3), d3)), rol<20>(vxor(vload(a + 9), d4)), rol<3>(vxor(vload(a + 10), d0)),
            rol<45>(vxor(vload(a + 16), d1)), rol<61>(vxor(vload(a + 22), d2)));
    chi_row(e + 10, rol<1>(vxor(vload(a + 1), d1)), rol<6>(vxor(vload(a + 7), d2)), rol<25>(vxor(vload(a + 13), d3)),
            rol<8>(vxor(vload(a + 19), d4)), rol<18>(vxor(vload(a + 20), d0)));
    chi_row(e + 15, rol<27>(vxor(vload(a + 4), d4)), rol<36>(vxor(vload(a + 5), d0)), rol<10>(vxor(vload(a + 11), d1)),
            rol<15>(vxor(vload(a + 17), d2)), rol<56>(vxor(vload(a + 23), d3)));
    chi_row(e + 20, rol<62>(vxor(vload(a + 2), d2)), rol<55>(vxor(vload(a + 8), d3)), rol<39>(vxor(vload(a + 14), d4)),
            rol<41>(vxor(vload(a + 15), d0)), rol<2>(vxor(vload(a + 21), d1)));
}

// The intrinsics form: the rounds go in pairs between the state and a copy on
// the stack.
KV_TARGET_AVX2 KV_ALWAYS_INLINE void f1600x4_intrinsics(State4 &s) {
    V *a = reinterpret_cast<V *>(s.lane);
    alignas(32) V tmp[25];
    for (int r = 0; r < 24; r += 2) {
        round4(a, tmp, kRoundConstants[r]);
        round4(tmp, a, kRoundConstants[r + 1]);
    }
    // tmp holds the state of round 22.
    secure_zero(tmp, sizeof tmp);
}

#if KV_F1600X4_ASM
// The constants the assembly reads, at the offsets the generator uses: the
// round constants (one per 64-bit lane), the byte shuffles rotating each lane
// left by k bytes, and the 16-bit words 2^j (the multipliers of the rotations).
struct alignas(32) AsmConsts {
    uint64_t rc[24][4];
    uint8_t byterot[8][32];
    uint16_t pow2[16][16];
};
static_assert(offsetof(AsmConsts, byterot) == 768 && offsetof(AsmConsts, pow2) == 1024);

constexpr AsmConsts make_asm_consts() {
    AsmConsts t{};
    for (int i = 0; i < 24; i++)
        for (int j = 0; j < 4; j++) t.rc[i][j] = kRoundConstants[i];
    for (int k = 0; k < 8; k++)
        for (int i = 0; i < 32; i++) t.byterot[k][i] = static_cast<uint8_t>((i & ~7) | ((i - k) & 7));
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 16; i++) t.pow2[j][i] = static_cast<uint16_t>(1u << j);
    return t;
}
alignas(32) constexpr AsmConsts kAsmConsts = make_asm_consts();

#endif

}  // namespace

KV_TARGET_AVX2 void f1600x4_avx2_shifts(State4 &s) { f1600x4_intrinsics(s); }

KV_TARGET_AVX2 void f1600x4_avx2_muls(State4 &s) {
#if KV_F1600X4_ASM
    // tmp: rows 0..3 of every other round; the template wipes it before it
    // ends. rc walks the round constants.
    alignas(32) V tmp[20];
    const uint64_t *rc = kAsmConsts.rc[0];
    const uint64_t *end;
    __asm__ volatile(KV_F1600X4_ROUNDS_MULS
                     : [rc] "+&r"(rc), [end] "=&r"(end)
                     : [st] "r"(s.lane), [tmp] "r"(tmp), [k] "r"(&kAsmConsts)
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                       "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory", "cc");
#else
    f1600x4_intrinsics(s);
#endif
}

void f1600x4_avx2(State4 &s) {
    if (cpu::slow_vector_shifts()) return f1600x4_avx2_muls(s);
    f1600x4_avx2_shifts(s);
}

}  // namespace kv::keccak
#endif
