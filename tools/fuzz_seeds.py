#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora from the project's vectors.

usage: fuzz_seeds.py OUTDIR    (creates OUTDIR/fuzz_verify, fuzz_sign, fuzz_decode)

Input layouts are those of fuzz/fuzz_verify.cpp, fuzz_sign.cpp and
fuzz_decode.cpp; family numbers are the rows of common/families.def, in order.
"""
import hashlib
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
VEC = ROOT / "tests" / "vectors"
# The prefixes of the family table's rows: KV_FAMILY(prefix, ...
FAMILIES = re.findall(r"^KV_FAMILY\((\w+),", (ROOT / "common" / "families.def").read_text(), re.M)
PER_FAMILY = 4  # key/message/signature triples taken from each family's vectors


def load(rel):
    return json.loads((VEC / rel).read_text())


def cases():
    """(family, pk, sk, msg, sig) from the vectors, a few per family."""
    for v in load("ed25519/rfc8032_ed25519.json")["vectors"][:PER_FAMILY]:
        yield "ed25519", v["publicKey"], v["secretKey_module_format"], v["message"], v["signature"]
    for n in (512, 1024):
        for v in load(f"falcon/falcon{n}-kat100-padded.json")["entries"][:PER_FAMILY]:
            yield f"falcon{n}", v["pk"], v["sk"], v["msg"], v["sig"]
        for v in load(f"hawk/hawk{n}.json")["valid"][:PER_FAMILY]:
            yield f"hawk{n}", v["pk"], v["sk"], v["msg"], v["sig"]
    for v in load("mldsa/pqclean_nistkat.json")["cases"]:
        fam = "mldsa" + v["set"].split("-")[-1]
        yield fam, v["pk"], v["sk"], v["message"], v["signature"]
    for g in load("rsa/rsa_pss_openssl_generated.json")["groups"]:
        fam = f"rsa{g['keySize']}{'e3' if g['e'] == 3 else ''}pss"
        for t in g["tests"][:PER_FAMILY]:
            yield fam, g["publicKey_module_format"], g["secretKey_module_format"], t["msg"], t["sig"]


HINTS = {"mldsa44": (6, 84), "mldsa65": (7, 61), "mldsa87": (8, 83)}  # selector, omega + k


def main():
    out = pathlib.Path(sys.argv[1])
    seeds = {t: [] for t in ("fuzz_verify", "fuzz_sign", "fuzz_decode")}
    for fam, pk, sk, msg, sig in cases():
        pk, sk, msg, sig = (bytes.fromhex(x) for x in (pk, sk, msg, sig))
        i = FAMILIES.index(fam)
        seeds["fuzz_verify"].append(bytes([i]) + pk + sig + msg)
        seeds["fuzz_sign"].append(bytes([i, 0]) + sk + msg)
        dec = seeds["fuzz_decode"]
        if fam.startswith("falcon"):
            big = fam == "falcon1024"
            dec.append(bytes([1 if big else 0]) + pk[1:])
            dec.append(bytes([3 if big else 2]) + sig[41:])
        elif fam.startswith("hawk"):
            hi = 0x10 if fam == "hawk1024" else 0
            dec.append(bytes([4 | hi]) + pk)
            dec.append(bytes([5 | hi]) + sig)
        elif fam in HINTS:
            sel, n = HINTS[fam]
            dec.append(bytes([sel]) + sig[-n:])
    for target, items in seeds.items():
        d = out / target
        d.mkdir(parents=True, exist_ok=True)
        for s in items:
            (d / hashlib.sha1(s).hexdigest()).write_bytes(s)
        print(f"{target}: {len(items)} seeds in {d}")


if __name__ == "__main__":
    main()
