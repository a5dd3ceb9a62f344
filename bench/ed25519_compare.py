#!/usr/bin/env python3
"""Ed25519 throughput of kelvarin next to the `cryptography` package (OpenSSL),
in one process, with preloaded keys on both sides.

Each operation is timed in alternating rounds (ours, theirs, ours, ...) so
that both see the same machine load; the best round of each counts.

    PYTHONPATH=<build dir> python3 bench/ed25519_compare.py [--seconds 3] [--msg-len 32]
"""
import argparse
import os
import time

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

import kelvarin


def rate(fn, seconds: float) -> float:
    """Operations per second of fn over about `seconds`."""
    n, batch, start = 0, 64, time.perf_counter()
    while True:
        for _ in range(batch):
            fn()
        n += batch
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return n / elapsed


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seconds", type=float, default=3.0, help="time per operation and side")
    ap.add_argument("--msg-len", type=int, default=32)
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()

    msg = os.urandom(args.msg_len)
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
    per_round = args.seconds / args.rounds
    print(f"message {args.msg_len} bytes; best of {args.rounds} alternating rounds of {per_round:.2f} s")
    print(f"{'op':8} {'kelvarin/s':>12} {'cryptography/s':>15} {'ratio':>7}")
    for name, (ours, theirs) in ops.items():
        best_ours = best_theirs = 0.0
        for _ in range(args.rounds):
            best_ours = max(best_ours, rate(ours, per_round))
            best_theirs = max(best_theirs, rate(theirs, per_round))
        print(f"{name:8} {best_ours:12,.0f} {best_theirs:15,.0f} {best_ours / best_theirs:7.2f}")


if __name__ == "__main__":
    main()
