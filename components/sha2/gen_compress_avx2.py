#!/usr/bin/env python3
"""Writes components/sha2/native/x86_64/compress_avx2_asm.inc: the SHA-512
compression of whole pairs of blocks as one GNU inline-assembly template
(AT&T syntax) for x86-64 with AVX2 and BMI2. compress_avx2.cpp includes the
file; rerun this script after changing it (the output is committed, the build
does not run Python).

Shape of the code:
  - Blocks go in pairs. ymm0..ymm7 hold the schedule window, words t-16..t-1
    of both blocks (two words of the first block in the low 128-bit lane, the
    same two words of the second block in the high lane); %[wk] receives
    W[t] + K[t] at 8 (4 (t/2) + 2 j + t % 2) for block j, and holds at 1280
    onwards K[t], K[t+1] twice per 32 bytes for t = 16..79, then for
    t = 0..15 (the caller's copy, so that one register walks both).
  - Memory operands are only ever used whole (lea, or loaded as they are):
    an offset written before one ("8+%[st]") breaks where the compiler
    prints it as "(%reg)", as it does for over-aligned locals on Windows.
  - First block: rounds 0..63 in a loop of sixteen rounds, each loop carrying
    eight schedule steps (words t+16, t+17 of both blocks, one step per two
    rounds, one vector instruction after every third scalar one); rounds
    64..79 without.
  - Second block: its first sixteen rounds carry the loading of the next pair
    (%[next]: the byte-reversed words 0..15 into ymm0..ymm7, W + K into %[wk],
    each slot written once both blocks have read it), the other 64 rounds
    run in a loop of sixteen. The last pair loads nothing and runs all 80
    rounds in the loop.
  - Thirteen general registers (fourteen are free even where the frame
    pointer is kept): a..h, the two Maj words (x0: b ^ c, x1: the new a ^ b,
    swapping roles every round), two scratch (t0, t1) and %[p] walking %[wk].
    ymm8..ymm10 scratch, ymm11 the byte rotation by 8, ymm12 the byte
    reversal. The caller wipes %[wk] and the vector registers.
  - Round (FIPS 180-4 section 6.4.2), 25 instructions:
      h += W + K; h += ~e & g; h += e & f (disjoint bits: + is ^);
      d += h; d += Sigma1(e); h += Sigma1(e)   (the new e waits for Sigma1
      and one addition only); h += Sigma0(a);
      x1 = a ^ b; h += (x1 & x0) ^ b (Maj).
    The rotations are rorx, so none needs a copy. This order measured best
    of those tried (about 2 % ahead of one addition fewer with d += T1).
"""
import os
import sys

STATE = ["a", "b", "c", "d", "e", "f", "g", "h"]


def reg(name):
    return "%[" + name + "]"


def names_at(t):
    """Operand names of a, b, ..., h in round t (the registers rotate)."""
    return [STATE[(i - t) % 8] for i in range(8)]


def round_insns(t, wref):
    """Round t, W[t] + K[t] at wref."""
    a, b, c, d, e, f, g, h = (reg(n) for n in names_at(t))
    xo, xn = (reg("x0"), reg("x1")) if t % 2 == 0 else (reg("x1"), reg("x0"))
    t0, t1 = reg("t0"), reg("t1")
    return [
        f"add {wref}, {h}",
        f"andn {g}, {e}, {t0}",
        f"rorx $14, {e}, {t1}",
        f"add {t0}, {h}",
        f"mov {f}, {t0}",
        f"rorx $18, {e}, {xn}",
        f"and {e}, {t0}",
        f"xor {xn}, {t1}",
        f"add {t0}, {h}",
        f"rorx $41, {e}, {t0}",
        f"add {h}, {d}",
        f"xor {t0}, {t1}",
        f"rorx $28, {a}, {t0}",
        f"add {t1}, {d}",
        f"add {t1}, {h}",
        f"rorx $34, {a}, {t1}",
        f"mov {a}, {xn}",
        f"xor {t1}, {t0}",
        f"rorx $39, {a}, {t1}",
        f"xor {b}, {xn}",
        f"xor {t1}, {t0}",
        f"and {xn}, {xo}",
        f"add {t0}, {h}",
        f"xor {b}, {xo}",
        f"add {xo}, {h}",
    ]


def ymm(i):
    return f"%%ymm{i}"


def step_insns(j):
    """Schedule step j of a loop (j = 0..7): the window register j is
    replaced with the next two words; W + K stored sixteen words ahead of
    %[p], K read at 32 j(%[k])."""
    x0, x1, x4, x5, x7 = (ymm((j + i) % 8) for i in (0, 1, 4, 5, 7))
    v0, v1, v2 = ymm(8), ymm(9), ymm(10)
    return [
        # sigma0 of words t-15, t-14: ROTR 1 ^ ROTR 8 (a byte shuffle) ^ SHR 7.
        f"vpalignr $8, {x0}, {x1}, {v0}",
        f"vpsrlq $1, {v0}, {v1}",
        f"vpsllq $63, {v0}, {v2}",
        f"vpxor {v2}, {v1}, {v1}",
        f"vpsrlq $7, {v0}, {v2}",
        f"vpxor {v2}, {v1}, {v1}",
        f"vpshufb {ymm(11)}, {v0}, {v2}",
        f"vpxor {v2}, {v1}, {v1}",
        f"vpaddq {v1}, {x0}, {x0}",
        # + words t-7, t-6.
        f"vpalignr $8, {x4}, {x5}, {v0}",
        f"vpaddq {v0}, {x0}, {x0}",
        # sigma1 of words t-2, t-1: ROTR 19 ^ ROTR 61 ^ SHR 6.
        f"vpsrlq $19, {x7}, {v1}",
        f"vpsllq $45, {x7}, {v2}",
        f"vpxor {v2}, {v1}, {v1}",
        f"vpsrlq $61, {x7}, {v2}",
        f"vpxor {v2}, {v1}, {v1}",
        f"vpsllq $3, {x7}, {v2}",
        f"vpxor {v2}, {v1}, {v1}",
        f"vpsrlq $6, {x7}, {v2}",
        f"vpxor {v2}, {v1}, {v1}",
        f"vpaddq {v1}, {x0}, {x0}",
        f"vpaddq {1280 + 32 * j}(%[p]), {x0}, {v0}",
        f"vmovdqa {v0}, {256 + 32 * j}(%[p])",
    ]


def load_insns(j):
    """Words 2j, 2j+1 of both blocks of the next pair into ymm j, W + K into
    the slot they share in %[wk] (K at the start of the table); t1, free
    between rounds, holds the pair's address."""
    return [
        "mov %[next], %[t1]",
        f"vmovdqu {16 * j}(%[t1]), %%xmm8",
        f"vinserti128 $1, {128 + 16 * j}(%[t1]), %%ymm8, %%ymm8",
        f"vpshufb {ymm(12)}, %%ymm8, {ymm(j)}",
        f"vpaddq {2304 + 32 * j}(%[p]), {ymm(j)}, %%ymm8",
        f"vmovdqa %%ymm8, {32 * j}(%[p])",
    ]


def interleave(scalar, vector, every=2):
    """One vector instruction after every `every` scalar ones, the rest after."""
    out, j = [], 0
    for i, s in enumerate(scalar):
        out.append(s)
        if i % every == every - 1 and j < len(vector):
            out.append(vector[j])
            j += 1
    return out + vector[j:]


def woff(t, block):
    return 8 * (4 * (t // 2) + 2 * block + (t & 1))


def rounds(t_from, t_to, block, base="(%[p])"):
    out = []
    for t in range(t_from, t_to):
        out += round_insns(t, f"{woff(t % 16, block)}{base}")
    return out


def feed_forward():
    """state += working variables; both stored back to %[st]."""
    out = ["lea %[st], %[t0]"]
    for i, n in enumerate(STATE):
        out += [f"add {8 * i}(%[t0]), {reg(n)}", f"mov {reg(n)}, {8 * i}(%[t0])"]
    return out


def template():
    lines = []
    # Load the state; ymm11, ymm12 constants; the first pair is loaded by the
    # caller (window in %[win], W + K in %[wk]).
    lines += ["lea %[st], %[t0]"]
    lines += [f"mov {8 * i}(%[t0]), {reg(n)}" for i, n in enumerate(STATE)]
    lines += ["vmovdqa %[rot8], %%ymm11", "vmovdqa %[bswap], %%ymm12"]
    lines += ["lea %[win], %[t0]"]
    lines += [f"vmovdqa {32 * i}(%[t0]), {ymm(i)}" for i in range(8)]
    lines += ["2:"]  # pair loop
    # First block.
    lines += ["lea %[wk], %[p]", f"mov {reg('b')}, {reg('x0')}", f"xor {reg('c')}, {reg('x0')}"]
    lines += [".p2align 4", "1:"]
    body = []
    for t in range(0, 16, 2):
        body += interleave(rounds(t, t + 2, 0), step_insns(t // 2), every=3)
    lines += body
    lines += ["add $256, %[p]", "lea %[wk], %[t0]", "add $1024, %[t0]", f"cmp {reg('t0')}, %[p]", "jne 1b"]
    lines += rounds(0, 16, 0)
    lines += feed_forward()
    # Second block.
    lines += ["lea %[wk], %[p]", f"mov {reg('b')}, {reg('x0')}", f"xor {reg('c')}, {reg('x0')}"]
    lines += ["subq $1, %[n]", "je 4f"]
    head = []
    for t in range(0, 16, 2):
        head += rounds(t, t + 2, 1) + load_insns(t // 2)
    lines += head
    lines += ["add $256, %[p]"]
    lines += ["4:", ".p2align 4", "3:"]
    lines += rounds(0, 16, 1)
    lines += ["add $256, %[p]", "lea %[wk], %[t0]", "add $1280, %[t0]", f"cmp {reg('t0')}, %[p]", "jne 3b"]
    lines += feed_forward()
    lines += ["addq $256, %[next]", "cmpq $0, %[n]", "jne 2b"]
    return lines


def main():
    out_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "native", "x86_64", "compress_avx2_asm.inc")
    if len(sys.argv) > 1:
        out_path = sys.argv[1]
    text = [
        "// Generated by components/sha2/gen_compress_avx2.py; do not edit. Rerun:",
        "// python3 components/sha2/gen_compress_avx2.py components/sha2/native/x86_64/compress_avx2_asm.inc",
        "// SHA-512 compression of %[n] (at least 1) pairs of blocks at %[in] into %[st]",
        "// as an inline-assembly template (the shape is described in the generator).",
        "#pragma once",
        "",
        "#define KV_SHA512_PAIRS_ASM \\",
    ]
    body = template()
    text += [f'    "{line}\\n\\t" \\' for line in body[:-1]]
    text += [f'    "{body[-1]}\\n\\t"', ""]
    with open(out_path, "w", newline="\n") as f:
        f.write("\n".join(text))


if __name__ == "__main__":
    main()
