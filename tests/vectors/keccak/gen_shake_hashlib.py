"""Writes shake_hashlib.json: SHA-3 / SHAKE digests of random inputs by CPython's hashlib, with a random split
of each input (absorbed piece by piece) and of each output (squeezed piece by piece).

Usage: python3 tests/vectors/keccak/gen_shake_hashlib.py [output]   (by default shake_hashlib.json beside it)
"""

import hashlib
import json
import random
import sys
from pathlib import Path

RATES = {"sha3_256": 136, "sha3_512": 72, "shake128": 168, "shake256": 136}


def split(rng: random.Random, n: int) -> list[int]:
    """Random piece lengths summing to n (empty pieces included now and then)."""
    pieces = []
    while n > 0:
        take = rng.choice([0, 1, rng.randint(1, 8), rng.randint(1, 200), n])
        take = min(take, n)
        pieces.append(take)
        n -= take
    if rng.random() < 0.3:
        pieces.insert(rng.randint(0, len(pieces)), 0)
    return pieces


def main() -> None:
    rng = random.Random(204)
    cases = []
    for alg, rate in RATES.items():
        lengths = [0, 1, rate - 1, rate, rate + 1, 2 * rate, 3 * rate - 1] + [rng.randint(0, 1200) for _ in range(25)]
        for n in lengths:
            data = rng.randbytes(n)
            h = hashlib.new(alg, data)
            if alg.startswith("shake"):
                outlen = rng.choice([1, 32, 64, rate, rate + 1, rng.randint(1, 1000), 840])
                digest = h.digest(outlen)
            else:
                outlen = h.digest_size
                digest = h.digest()
            cases.append({"alg": alg, "input": data.hex(), "pieces": split(rng, n), "outlen": outlen,
                          "out_pieces": split(rng, outlen) if alg.startswith("shake") else [outlen],
                          "digest": digest.hex()})
    doc = {"generator": "tests/vectors/keccak/gen_shake_hashlib.py; do not edit. Rerun: "
                        "python3 tests/vectors/keccak/gen_shake_hashlib.py",
           "source": "CPython hashlib (" + sys.version.split()[0] + "), random.Random(204)",
           "cases": cases}
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("shake_hashlib.json")
    out.write_text(json.dumps(doc, indent=1) + "\n", newline="\n")


if __name__ == "__main__":
    main()
