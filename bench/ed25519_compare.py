#!/usr/bin/env python3
"""Ed25519 throughput of kelvarin next to the `cryptography` package (OpenSSL),
in one process, with preloaded keys on both sides; and SHA-512 next to
hashlib.sha512.

Each operation is timed in alternating rounds (ours, theirs, ours, ...) so
that both see the same machine load, in CPU time of this thread; the median
round of each side counts. kelvarin has no SHA-512 function of its own: its
SHA-512 throughput is measured through the verification of a long message,
whose time is the hash of the message plus one double scalar multiplication
(about 50 microseconds, a few thousandths at 16 MiB).

    PYTHONPATH=<build dir> python3 bench/ed25519_compare.py [--msg-len 32] [--sha-len 16777216]
"""
import argparse
import hashlib
import os
import statistics
import time

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

import kelvarin


def per_call(fn, seconds: float) -> float:
    """CPU seconds per call of fn, over at least `seconds` of calls."""
    n, start = 0, time.thread_time()
    while True:
        fn()
        n += 1
        elapsed = time.thread_time() - start
        if elapsed >= seconds:
            return elapsed / n


def race(ours, theirs, rounds: int, seconds: float) -> tuple[float, float]:
    """Median CPU seconds per call of each side over interleaved rounds."""
    a, b = [], []
    for _ in range(rounds):
        a.append(per_call(ours, seconds))
        b.append(per_call(theirs, seconds))
    return statistics.median(a), statistics.median(b)


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--msg-len", type=int, nargs="*", default=[32, 1 << 20], help="message lengths for signing")
    ap.add_argument("--sha-len", type=int, default=16 << 20, help="message length for SHA-512 (0: skip)")
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--seconds", type=float, default=0.3, help="time per round and side")
    args = ap.parse_args()

    print(f"median of {args.rounds} alternating rounds of {args.seconds:.2f} s CPU time per side")
    print(f"{'op':8} {'message':>9} {'kelvarin/s':>12} {'cryptography/s':>15} {'ratio':>7}")
    for msg_len in args.msg_len:
        msg = os.urandom(msg_len)
        pk, sk = kelvarin.ed25519_keypair()
        sig = kelvarin.ed25519_sign(msg, sk)
        their_sk = Ed25519PrivateKey.generate()
        their_pk = their_sk.public_key()
        their_sig = their_sk.sign(msg)
        assert kelvarin.ed25519_verify(sig, msg, pk) and their_pk.verify(their_sig, msg) is None
        ops = {
            "keygen": (kelvarin.ed25519_keypair, Ed25519PrivateKey.generate),
            "sign": (lambda: kelvarin.ed25519_sign(msg, sk), lambda: their_sk.sign(msg)),
            "verify": (lambda: kelvarin.ed25519_verify(sig, msg, pk), lambda: their_pk.verify(their_sig, msg)),
        }
        for name, (ours, theirs) in ops.items():
            if name == "keygen" and msg_len != args.msg_len[0]:
                continue
            a, b = race(ours, theirs, args.rounds, args.seconds)
            print(f"{name:8} {msg_len:9} {1 / a:12,.0f} {1 / b:15,.0f} {b / a:7.2f}")

    if args.sha_len:
        msg = os.urandom(args.sha_len)
        pk, sk = kelvarin.ed25519_keypair()
        sig = kelvarin.ed25519_sign(msg, sk)
        a, b = race(lambda: kelvarin.ed25519_verify(sig, msg, pk), lambda: hashlib.sha512(msg).digest(),
                    args.rounds, max(args.seconds, 0.5))
        mb = args.sha_len / 1e6
        print(f"\nSHA-512 over {args.sha_len} bytes: kelvarin (verification) {mb / a:,.0f} MB/s, "
              f"hashlib.sha512 {mb / b:,.0f} MB/s, ratio {b / a:.3f}")


if __name__ == "__main__":
    main()
