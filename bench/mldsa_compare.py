"""ML-DSA operations per second: kelvarin against `cryptography` (OpenSSL) in the same process.

Usage: PYTHONPATH=<build dir> python3 bench/mldsa_compare.py [seconds per figure]
"""

import sys
import time

import kelvarin

try:
    from cryptography.hazmat.primitives.asymmetric import mldsa
except ImportError:  # pragma: no cover - reported, not hidden
    mldsa = None


def rate(fn, seconds: float) -> float:
    """Calls per second of fn over about `seconds` of this thread's CPU time (best of three slices).

    CPU time rather than wall time: the figures stay comparable on a shared, loaded machine; both libraries run
    in this thread, so the ratio is fair.
    """
    best = 0.0
    for _ in range(3):
        n, t0 = 0, time.thread_time()
        while True:
            fn()
            n += 1
            dt = time.thread_time() - t0
            if dt >= seconds / 3:
                break
        best = max(best, n / dt)
    return best


def main() -> None:
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 1.5
    msg = b"kelvarin benchmark message, 48 bytes long......"
    print(f"{'set':10} {'op':7} {'kelvarin/s':>11} {'openssl/s':>11} {'ratio':>6}")
    for bits in ("44", "65", "87"):
        p = f"mldsa{bits}"
        kp, sg, vf = (getattr(kelvarin, f"{p}_{op}") for op in ("keypair", "sign", "verify"))
        pk, sk = kp()
        sig = sg(msg, sk)
        ours = {"keygen": rate(kp, seconds), "sign": rate(lambda: sg(msg, sk), seconds),
                "verify": rate(lambda: vf(sig, msg, pk), seconds)}
        theirs = {}
        if mldsa is not None:
            priv_cls = getattr(mldsa, f"MLDSA{bits}PrivateKey")
            k = priv_cls.generate()
            pub = k.public_key()
            s2 = k.sign(msg)
            theirs = {"keygen": rate(priv_cls.generate, seconds), "sign": rate(lambda: k.sign(msg), seconds),
                      "verify": rate(lambda: pub.verify(s2, msg), seconds)}
        for op in ("keygen", "sign", "verify"):
            t = theirs.get(op)
            print(f"ML-DSA-{bits:3} {op:7} {ours[op]:11.0f} {t or float('nan'):11.0f} "
                  f"{(ours[op] / t) if t else float('nan'):6.2f}")


if __name__ == "__main__":
    main()
