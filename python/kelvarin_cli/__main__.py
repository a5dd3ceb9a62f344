"""kelvarin: benchmark the signature families, or generate keys, sign and verify files.

    kelvarin bench [--compare] [--plot FILE.png] [--seconds S] [--family NAME ...]
    kelvarin keygen FAMILY PUBLIC_KEY_FILE SECRET_KEY_FILE
    kelvarin sign FAMILY SECRET_KEY_FILE MESSAGE_FILE SIGNATURE_FILE
    kelvarin verify FAMILY PUBLIC_KEY_FILE MESSAGE_FILE SIGNATURE_FILE
"""

from __future__ import annotations

import argparse
import os
import sys

from .families import Family, discover


class CliError(Exception):
    """An error reported as one line on stderr, with exit status 2."""


def _module():
    import kelvarin

    return kelvarin


def _family(name: str) -> Family:
    families = discover(_module())
    for fam in families:
        if fam.prefix == name:
            return fam
    known = ", ".join(f.prefix for f in families)
    raise CliError(f"unknown family '{name}' (known: {known})")


def _read(path: str, what: str) -> bytes:
    try:
        with open(path, "rb") as fh:
            return fh.read()
    except FileNotFoundError:
        raise CliError(f"{what} file not found: {path}") from None
    except OSError as exc:
        raise CliError(f"cannot read {what} file {path}: {exc.strerror}") from None


def _write(path: str, data: bytes, what: str, secret: bool = False) -> None:
    try:
        if secret:
            # A secret key is readable by its owner only, from the moment it exists.
            fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "wb") as fh:
                fh.write(data)
        else:
            with open(path, "wb") as fh:
                fh.write(data)
    except OSError as exc:
        raise CliError(f"cannot write {what} file {path}: {exc.strerror}") from None


def _check_len(data: bytes, expected: int, fam: Family, what: str, path: str) -> None:
    if len(data) != expected:
        raise CliError(f"{path}: a {fam.prefix} {what} is {expected} bytes, this file has {len(data)}")


def cmd_keygen(args) -> int:
    fam = _family(args.family)
    pk, sk = fam.keypair()
    _write(args.public_key, pk, "public key")
    _write(args.secret_key, sk, "secret key", secret=True)
    return 0


def cmd_sign(args) -> int:
    fam = _family(args.family)
    sk = _read(args.secret_key, "secret key")
    _check_len(sk, fam.secret_key_bytes, fam, "secret key", args.secret_key)
    msg = _read(args.message, "message")
    try:
        sig = fam.sign(msg, sk)
    except RuntimeError as exc:
        raise CliError(str(exc)) from None
    _write(args.signature, sig, "signature")
    return 0


def cmd_verify(args) -> int:
    fam = _family(args.family)
    pk = _read(args.public_key, "public key")
    _check_len(pk, fam.public_key_bytes, fam, "public key", args.public_key)
    msg = _read(args.message, "message")
    sig = _read(args.signature, "signature")
    ok = fam.verify(sig, msg, pk)
    print("valid" if ok else "invalid")
    return 0 if ok else 1


def cmd_bench(args) -> int:
    from . import bench

    families = discover(_module())
    if args.family:
        wanted = set(args.family)
        unknown = wanted - {f.prefix for f in families}
        if unknown:
            raise CliError(f"unknown family '{sorted(unknown)[0]}'")
        families = [f for f in families if f.prefix in wanted]
    if args.plot:
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            raise CliError("--plot needs matplotlib (pip install 'kelvarin[cli]')") from None
    rows = bench.run(families, args.seconds, args.compare)
    print(bench.table(rows, args.compare))
    if args.plot:
        bench.plot(rows, args.plot)
        print(f"plot written to {args.plot}")
    return 0


def build_parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(prog="kelvarin", description="Classical and post-quantum signatures.")
    sub = p.add_subparsers(dest="command", required=True)

    b = sub.add_parser("bench", help="measure sizes and operations per second of every family")
    b.add_argument("--compare", action="store_true", help="also measure the cryptography package, with ratios")
    b.add_argument("--plot", metavar="FILE.png", help="draw the figures into a PNG file")
    b.add_argument("--seconds", type=float, default=1.0, help="time per measurement (default 1.0)")
    b.add_argument("--family", action="append", help="measure only this family (repeatable)")
    b.set_defaults(func=cmd_bench)

    k = sub.add_parser("keygen", help="generate a key pair into two files")
    k.add_argument("family")
    k.add_argument("public_key")
    k.add_argument("secret_key")
    k.set_defaults(func=cmd_keygen)

    s = sub.add_parser("sign", help="sign a file")
    s.add_argument("family")
    s.add_argument("secret_key")
    s.add_argument("message")
    s.add_argument("signature")
    s.set_defaults(func=cmd_sign)

    v = sub.add_parser("verify", help="verify a signature (exit 0 valid, 1 invalid)")
    v.add_argument("family")
    v.add_argument("public_key")
    v.add_argument("message")
    v.add_argument("signature")
    v.set_defaults(func=cmd_verify)
    return p


def main(argv: list[str] | None = None) -> int:
    args = build_parser().parse_args(argv)
    try:
        return args.func(args)
    except CliError as exc:
        print(f"kelvarin: {exc}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("kelvarin: interrupted", file=sys.stderr)
        return 130


if __name__ == "__main__":
    sys.exit(main())
