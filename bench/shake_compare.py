"""SHAKE256 over long messages: kelvarin against `hashlib.shake_256` (OpenSSL) in the same process.

The module offers no bare hash, so its SHAKE256 is timed through verification of a long message, which hashes
the whole message once and then does a fixed amount of other work: HAWK-512 (the message absorbed from a block
boundary) and ML-DSA-44 (the message follows 66 bytes of prefix, so it starts inside a block). The verification's
own work is counted against us: the figures are a lower bound of our hashing speed. Rounds alternate between
the two sides; each figure is the best round, in MiB of message per second of this thread's CPU
time.

Usage: PYTHONPATH=<build dir> python3 bench/shake_compare.py [rounds]
"""

import hashlib
import os
import sys
import time

import kelvarin


def seconds_per_call(fn, min_seconds: float = 0.25) -> float:
    """This thread's CPU time per call of fn, over at least min_seconds."""
    n, t0 = 0, time.thread_time()
    while True:
        fn()
        n += 1
        dt = time.thread_time() - t0
        if dt >= min_seconds:
            return dt / n


def main() -> None:
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    hawk_pk, hawk_sk = kelvarin.hawk512_keypair()
    mldsa_pk, mldsa_sk = kelvarin.mldsa44_keypair()
    print(f"{'message':8} {'kelvarin via':13} {'kelvarin MiB/s':>14} {'hashlib MiB/s':>13} {'ratio':>6}")
    for mib in (1, 64):
        msg = os.urandom(mib << 20)
        hawk_sig = kelvarin.hawk512_sign(msg, hawk_sk)
        mldsa_sig = kelvarin.mldsa44_sign(msg, mldsa_sk)
        sides = {
            "HAWK-512": lambda: kelvarin.hawk512_verify(hawk_sig, msg, hawk_pk),
            "ML-DSA-44": lambda: kelvarin.mldsa44_verify(mldsa_sig, msg, mldsa_pk),
            "hashlib": lambda: hashlib.shake_256(msg).digest(64),
        }
        assert sides["HAWK-512"]() and sides["ML-DSA-44"]()
        best = {name: float("inf") for name in sides}
        for _ in range(rounds):
            for name, fn in sides.items():
                best[name] = min(best[name], seconds_per_call(fn))
        theirs = mib / best["hashlib"]
        for name in ("HAWK-512", "ML-DSA-44"):
            ours = mib / best[name]
            print(f"{mib:4} MiB {name + ' verify':13} {ours:14.1f} {theirs:13.1f} {ours / theirs:6.3f}")


if __name__ == "__main__":
    main()
