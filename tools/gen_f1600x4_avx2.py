#!/usr/bin/env python3
"""Writes components/keccak/native/x86_64/f1600x4_avx2_rounds.inc: the 24 rounds
of the four-way Keccak-f[1600] as a GNU inline-assembly template (AT&T syntax)
for the processors whose 256-bit shifts and vector stores share one pipe (AMD
family 17h). f1600x4_avx2.cpp includes the file; rerun this script after
changing it (the output is committed, the build does not run Python).

Usage: python3 tools/gen_f1600x4_avx2.py [output]   (by default the file above)

Shape of the code (the same for every plan):
  - The rounds go in pairs between the caller's state (%[st]) and a 20-lane
    scratch area (%[tmp]), rows 0..3 of each round being stored there.
  - Row 4 of every round (lanes 20..24) stays in ymm5..ymm9 and is never
    stored inside the loop; the next round takes those lanes from registers,
    and the last round's row 4 is stored after the loop.
  - The scratch area is wiped at the end of the block.
  - ymm0..ymm4 carry the column parities C[x] into each round: rows 0..3 of
    the new state read back from memory, row 4 from the registers.
  - Each round: D[x] = C[x-1] ^ rol(C[x+1], 1); then one output row at a time:
    the five lanes xored with D (theta), rotated (rho, pi), chi, stored; iota
    on lane 0. Registers are allocated by straight-line liveness (at most 16).

Rotations of a 64-bit lane by r (PLANS: other plans can be added, each gives
one template): (x << r) | (x >> 64 - r), rol 1 as (x + x) | (x >> 63), the
rotations by 8 and 56 as one byte shuffle; and, to take work off the shift
pipe, the rotations by 2, 3, 6, 10, 14, 15 as two 16-bit multiplies (with t
the lane rotated left by a whole number q of 16-bit words and u the lane
rotated by q + 1 words, byte shuffles, rol(x, 16 q + j) = (t * 2^j mod 2^16) |
(u * 2^j >> 16) in each 16-bit word: vpmullw, vpmulhuw), and the rotations by
25 and 41 as a byte shuffle followed by rol 1.
"""
import os
import sys

# Rotation offsets of rho by lane index x + 5y.
ROT = {0: 0, 1: 1, 2: 62, 3: 28, 4: 27, 5: 36, 6: 44, 7: 6, 8: 55, 9: 20, 10: 3, 11: 10, 12: 43, 13: 25, 14: 39,
       15: 41, 16: 45, 17: 15, 18: 21, 19: 8, 20: 18, 21: 2, 22: 61, 23: 56, 24: 14}
# Output row y of pi takes these input lanes, for x = 0..4.
ROWS = [[0, 6, 12, 18, 24], [3, 9, 10, 16, 22], [1, 7, 13, 19, 20], [4, 5, 11, 17, 23], [2, 8, 14, 15, 21]]
HELD = [20, 21, 22, 23, 24]  # row 4, kept in registers ymm5..ymm9
PLANS = {
    "MULS": dict(mul=(2, 3, 6, 10, 14, 15), shuf1=True),
}
# Layout of the constants table (struct Avx2Consts in f1600x4_avx2.cpp).
RC_OFF, BROT_OFF, POW_OFF = 0, 768, 1024


class Val:
    def __init__(self, fixed=None):
        self.uses = 0
        self.reg = fixed


class Body:
    """Straight-line code as a list of (mnemonic, dst, srcs, mem, imm)."""

    def __init__(self):
        self.ops = []

    def op(self, mn, srcs=(), mem=None, imm=None, store=None):
        dst = None if store else Val()
        for s in srcs:
            s.uses += 1
        self.ops.append((mn, dst, list(srcs), mem, imm, store))
        return dst


def build(plan):
    b = Body()
    C = [Val(f"ymm{x}") for x in range(5)]
    H = {lane: Val(f"ymm{5 + k}") for k, lane in enumerate(HELD)}
    inputs = C + [H[lane] for lane in HELD]

    def rol1(v):
        return b.op("vpor", [b.op("vpaddq", [v, v]), b.op("vpsrlq", [v], imm=63)])

    def rot(v, n):
        if n == 0:
            return v
        if n == 1:
            return rol1(v)
        if n % 8 == 0:
            return b.op("vpshufb", [v], mem=f"{BROT_OFF + 4 * n}(%[k])")
        if n % 8 == 1 and plan["shuf1"]:
            return rol1(b.op("vpshufb", [v], mem=f"{BROT_OFF + 4 * (n - 1)}(%[k])"))
        if n in plan["mul"]:
            q, j = divmod(n, 16)
            t = b.op("vpshufb", [v], mem=f"{BROT_OFF + 64 * q}(%[k])") if q else v
            u = b.op("vpshufb", [v], mem=f"{BROT_OFF + 64 * q + 64}(%[k])")
            pw = f"{POW_OFF + 32 * j}(%[k])"
            return b.op("vpor", [b.op("vpmullw", [t], mem=pw), b.op("vpmulhuw", [u], mem=pw)])
        return b.op("vpor", [b.op("vpsllq", [v], imm=n), b.op("vpsrlq", [v], imm=64 - n)])

    for rnd, (A, E) in enumerate((("%[st]", "%[tmp]"), ("%[tmp]", "%[st]"))):
        D = [b.op("vpxor", [C[(x + 4) % 5], rol1(C[(x + 1) % 5])]) for x in range(5)]
        last = None
        for y in range(5):
            lanes = []
            for i in ROWS[y]:
                x = i % 5
                v = b.op("vpxor", [D[x], H[i]]) if i in H else b.op("vpxor", [D[x]], mem=f"{32 * i}({A})")
                lanes.append(rot(v, ROT[i]))
            e = []
            for x in range(5):
                t = b.op("vpandn", [lanes[(x + 1) % 5], lanes[(x + 2) % 5]])
                v = b.op("vpxor", [lanes[x], t])
                if y == 0 and x == 0:
                    v = b.op("vpxor", [v], mem=f"{32 * rnd}(%[rc])")
                e.append(v)
                if y < 4:
                    b.op("store", [v], store=f"{32 * (5 * y + x)}({E})")
            last = e
        Cn = []
        for x in range(5):
            t = b.op("vmovdqa", mem=f"{32 * x}({E})")
            for yy in (1, 2, 3):
                t = b.op("vpxor", [t], mem=f"{32 * (x + 5 * yy)}({E})")
            Cn.append(b.op("vpxor", [t, last[x]]))
        C = Cn
        H = {lane: last[lane - 20] for lane in HELD}
    outputs = C + [H[lane] for lane in HELD]
    return b, inputs, outputs


def allocate(b, inputs, outputs):
    target = {v: f"ymm{k}" for k, v in enumerate(outputs)}
    wanted = set(target.values())
    free = [f"ymm{i}" for i in range(16) if f"ymm{i}" not in {v.reg for v in inputs}]
    left = {}
    lines = []
    for mn, dst, srcs, mem, imm, store in b.ops:
        regs = [s.reg for s in srcs]
        for s in srcs:
            left[s] = left.get(s, s.uses) - 1
        for s in dict.fromkeys(srcs):
            if left[s] == 0 and s not in target:
                free.append(s.reg)
        if dst is not None:
            if not free:
                raise SystemExit("out of registers")
            want = target.get(dst)
            if want in free:
                dst.reg = want
            else:
                other = [r for r in free if r not in wanted]
                dst.reg = other[0] if other else free[0]
            free.remove(dst.reg)
        r = [f"%%{x}" for x in regs]
        d = f"%%{dst.reg}" if dst is not None else None
        if mn == "store":
            lines.append(f"vmovdqa {r[0]}, {store}")
        elif mn == "vmovdqa":
            lines.append(f"vmovdqa {mem}, {d}")
        elif imm is not None:
            lines.append(f"{mn} ${imm}, {r[0]}, {d}")
        elif mn == "vpandn":  # ~src0 & src1
            lines.append(f"vpandn {r[1]}, {r[0]}, {d}")
        elif mem is not None:
            lines.append(f"{mn} {mem}, {r[0]}, {d}")
        else:
            lines.append(f"{mn} {r[1]}, {r[0]}, {d}")
    # The loop-carried values back into ymm0..ymm9.
    pending = {f"ymm{k}": v.reg for k, v in enumerate(outputs) if v.reg != f"ymm{k}"}
    while pending:
        needed = set(pending.values())
        d = next((d for d in pending if d not in needed), None)
        if d is None:
            d, s = next(iter(pending.items()))
            lines.append(f"vmovdqa %%{s}, %%ymm15")
            pending = {dd: ("ymm15" if ss == s else ss) for dd, ss in pending.items()}
            continue
        lines.append(f"vmovdqa %%{pending.pop(d)}, %%{d}")
    return lines


def template(plan):
    pro = []
    for x in range(5):
        pro.append(f"vmovdqa {32 * x}(%[st]), %%ymm{x}")
        for y in range(1, 5):
            pro.append(f"vpxor {32 * (x + 5 * y)}(%[st]), %%ymm{x}, %%ymm{x}")
    for k, lane in enumerate(HELD):
        pro.append(f"vmovdqa {32 * lane}(%[st]), %%ymm{5 + k}")
    pro.append("lea 768(%[rc]), %[end]")
    body = allocate(*build(plan))
    epi = ["add $64, %[rc]", "cmp %[end], %[rc]", "jne 1b"]
    epi += [f"vmovdqa %%ymm{5 + k}, {32 * lane}(%[st])" for k, lane in enumerate(HELD)]
    # The scratch area (rows 0..3 of round 22) wiped here: twenty stores cost
    # less than a memset call after the block.
    epi.append("vpxor %%xmm0, %%xmm0, %%xmm0")
    epi += [f"vmovdqa %%ymm0, {32 * i}(%[tmp])" for i in range(20)]
    epi.append("vzeroupper")
    return pro + [".p2align 6", "1:"] + body + epi


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "components/keccak/native/x86_64/f1600x4_avx2_rounds.inc")
    if len(sys.argv) > 1:
        out = sys.argv[1]
    text = ["// Generated by tools/gen_f1600x4_avx2.py; do not edit. Rerun:",
            "// python3 tools/gen_f1600x4_avx2.py",
            "// The 24 rounds of the four-way Keccak-f[1600] as an inline-assembly",
            "// template per rotation plan (operands: %[st] state, %[tmp] 20-lane",
            "// scratch, %[k] constants, %[rc] round constants, advanced in place;",
            "// %[end] scratch register).",
            "#pragma once", ""]
    for name, plan in PLANS.items():
        lines = template(plan)
        text.append(f"#define KV_F1600X4_ROUNDS_{name} \\")
        for k, l in enumerate(lines):
            sep = " \\" if k + 1 < len(lines) else ""
            text.append(f'    "{l}\\n\\t"{sep}')
        text.append("")
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(text))
    print(f"wrote {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
