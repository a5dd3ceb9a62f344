"""kelvarin: benchmark the signature families, or generate keys, sign and verify files.

    kelvarin bench [--compare] [--plot FILE.png] [--json FILE] [--seconds S] [--rounds R]
                   [--sizes 32,1K,64K,1M] [--family NAME ...]
    kelvarin keygen [--force] FAMILY PUBLIC_KEY_FILE SECRET_KEY_FILE
    kelvarin sign FAMILY SECRET_KEY_FILE MESSAGE_FILE SIGNATURE_FILE
    kelvarin verify FAMILY PUBLIC_KEY_FILE MESSAGE_FILE SIGNATURE_FILE

For sign and verify, a file name of '-' means standard input (for one input) or
standard output (for the signature).
"""

from __future__ import annotations

import argparse
import contextlib
import math
import os
import secrets
import sys

from .environment import version
from .families import Family, discover

STDIO = "-"


class CliError(Exception):
    """An error reported as one line on stderr, with exit status 2."""


def _module():
    import kelvarin

    return kelvarin


def _unknown_family(name: str, families: list[Family]) -> CliError:
    known = ", ".join(f.prefix for f in families)
    return CliError(f"unknown family '{name}' (known: {known})")


def _family(name: str) -> Family:
    families = discover(_module())
    for fam in families:
        if fam.prefix == name:
            return fam
    raise _unknown_family(name, families)


# ---------------------------------------------------------------- reading and writing


def _read(path: str, what: str) -> bytes:
    try:
        if path == STDIO:
            return sys.stdin.buffer.read()
        with open(path, "rb") as fh:
            return fh.read()
    except FileNotFoundError:
        raise CliError(f"{what} file not found: {path}") from None
    except MemoryError:
        source = "standard input" if path == STDIO else f"file {path}"
        raise CliError(f"{what} {source} is too large to hold in memory") from None
    except OSError as exc:
        raise CliError(f"cannot read {what} file {path}: {exc.strerror}") from None


def _write(path: str, data: bytes, what: str) -> None:
    try:
        if path == STDIO:
            sys.stdout.buffer.write(data)
            sys.stdout.buffer.flush()
            return
        with open(path, "wb") as fh:
            fh.write(data)
    except OSError as exc:
        raise CliError(f"cannot write {what} file {path}: {exc.strerror}") from None


def _one_stdin(*paths: str) -> None:
    if sum(p == STDIO for p in paths) > 1:
        raise CliError("standard input ('-') can feed only one of the inputs")


# Key files are created, never opened for writing if they exist: no following of a
# symbolic link, no truncating a file that keeps its old owner and mode.
_CREATE = (os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_NOFOLLOW", 0) | getattr(os, "O_BINARY", 0)
           | getattr(os, "O_CLOEXEC", 0))


def _create(path: str, data: bytes, mode: int) -> None:
    """Write data into a new file at path created with mode (less the umask); FileExistsError if path exists."""
    fd = os.open(path, _CREATE, mode)
    try:
        with os.fdopen(fd, "wb") as fh:
            fh.write(data)
            fh.flush()
            os.fsync(fh.fileno())
    except BaseException:
        os.unlink(path)
        raise


def _same_file(a: str, b: str) -> bool:
    if os.path.realpath(a) == os.path.realpath(b):
        return True
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


def _write_keys(public_path: str, pk: bytes, secret_path: str, sk: bytes, force: bool) -> None:
    """Create both key files, or neither. The secret key is readable by its owner only from the
    moment it exists; the public key gets the usual mode of a new file. With force, each file is
    first written anew beside its target, then renamed over it (a link there is replaced, not followed)."""
    files = [(public_path, pk, 0o666, "public key"), (secret_path, sk, 0o600, "secret key")]
    made: list[str] = []  # files this call created, removed again if it fails
    try:
        for path, data, mode, what in files:
            target = path
            if force:
                parent, name = os.path.split(os.path.abspath(path))
                target = os.path.join(parent, f".{name}.{secrets.token_hex(8)}.tmp")
            try:
                _create(target, data, mode)
            except FileExistsError:
                raise CliError(f"{what} file exists: {path} (use --force to replace it)") from None
            except OSError as exc:
                raise CliError(f"cannot write {what} file {path}: {exc.strerror}") from None
            made.append(target)
        if force:
            for tmp, (path, _, _, what) in zip(list(made), files):
                try:
                    os.replace(tmp, path)
                except OSError as exc:
                    raise CliError(f"cannot replace {what} file {path}: {exc.strerror}") from None
                made.remove(tmp)
    except BaseException:
        for path in made:
            with contextlib.suppress(FileNotFoundError):
                os.unlink(path)
        raise


# ---------------------------------------------------------------- commands


def _check_len(data: bytes, expected: int, fam: Family, what: str, path: str) -> None:
    if len(data) != expected:
        where = "standard input" if path == STDIO else path
        raise CliError(f"{where}: a {fam.prefix} {what} is {expected} bytes, this file has {len(data)}")


def cmd_keygen(args) -> int:
    fam = _family(args.family)
    if STDIO in (args.public_key, args.secret_key):
        raise CliError("keygen writes key files; '-' is not accepted here")
    if _same_file(args.public_key, args.secret_key):
        raise CliError("the public and the secret key files must be two different files")
    pk, sk = fam.keypair()
    _write_keys(args.public_key, pk, args.secret_key, sk, args.force)
    return 0


def cmd_sign(args) -> int:
    fam = _family(args.family)
    _one_stdin(args.secret_key, args.message)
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
    _one_stdin(args.public_key, args.message, args.signature)
    pk = _read(args.public_key, "public key")
    _check_len(pk, fam.public_key_bytes, fam, "public key", args.public_key)
    msg = _read(args.message, "message")
    sig = _read(args.signature, "signature")
    ok = fam.verify(sig, msg, pk)
    print("valid" if ok else "invalid")
    return 0 if ok else 1


def _sizes(text: str) -> list[int]:
    """'32,1K,64KiB,1M' -> [32, 1024, 65536, 1048576]: bytes, K/KiB or M/MiB (powers of two)."""
    sizes = []
    for item in text.replace(" ", "").split(","):
        digits = item.rstrip("KkMmiBb")
        unit = item[len(digits):].upper().removesuffix("B").removesuffix("I")
        if not digits.isdigit() or unit not in ("", "K", "M"):
            raise CliError(f"--sizes: '{item}' is not a message size (bytes, or a number with K or M)")
        size = int(digits) << {"": 0, "K": 10, "M": 20}[unit]
        if size == 0:
            raise CliError("--sizes: a message size must be at least 1 byte")
        sizes.append(size)
    return sorted(set(sizes))


def cmd_bench(args) -> int:
    from . import bench, report

    if not (math.isfinite(args.seconds) and args.seconds > 0):
        raise CliError(f"--seconds must be a positive number of seconds, not {args.seconds}")
    if args.rounds < 1:
        raise CliError(f"--rounds must be at least 1, not {args.rounds}")
    sizes = _sizes(args.sizes)
    families = discover(_module())
    if args.family:
        known = {f.prefix for f in families}
        for name in args.family:
            if name not in known:
                raise _unknown_family(name, families)
        families = [f for f in families if f.prefix in args.family]
    if args.plot:
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            raise CliError("--plot needs matplotlib (pip install 'kelvarin[cli]')") from None
    try:
        doc = bench.run(families, seconds=args.seconds, rounds=args.rounds, sizes=sizes, compare=args.compare,
                        command=" ".join(["kelvarin", *args.argv]))
    except bench.BenchError as exc:
        raise CliError(str(exc)) from None
    print(report.markdown(doc))
    if args.json:
        import json

        _write(args.json, (json.dumps(doc, indent=1) + "\n").encode(), "JSON")
        print(f"results written to {args.json}")
    if args.plot:
        from . import plot

        plot.plot(doc, args.plot)
        print(f"plot written to {args.plot}")
    failures = bench.interop_failures(doc["interop"])
    if failures:
        banner = "kelvarin: CROSS-VERIFICATION FAILED"
        print("\n".join([banner] + [f"kelvarin:   {line}" for line in failures]), file=sys.stderr)
        return 1
    return 0


def build_parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(prog="kelvarin", description="Classical and post-quantum signatures.")
    p.add_argument("--version", action="version", version=f"%(prog)s {version()}")
    sub = p.add_subparsers(dest="command", required=True)

    b = sub.add_parser("bench", help="measure sizes and operations per second of every family",
                       description="Sizes and operations per second of every family; with --compare, of every "
                                   "installed peer library too (cryptography, PyNaCl, pqcrypto), with ratios and "
                                   "a cross-verification of signatures both ways (exit 1 when one fails).")
    b.add_argument("--compare", action="store_true",
                   help="also measure every installed peer library and cross-verify signatures with it")
    b.add_argument("--plot", metavar="FILE.png", help="draw the figures into a PNG file (needs matplotlib)")
    b.add_argument("--json", metavar="FILE", help="write every figure, size, version and check into a JSON file")
    b.add_argument("--seconds", type=float, default=0.5,
                   help="CPU seconds per figure (one library, operation and message size), shared by its rounds "
                        "(default 0.5)")
    b.add_argument("--rounds", type=int, default=5, help="timed rounds per figure (default 5)")
    b.add_argument("--sizes", default="32,1K,64K,1M",
                   help="message sizes for signing and verification, comma-separated (default 32,1K,64K,1M)")
    b.add_argument("--family", action="append", help="measure only this family (repeatable)")
    b.set_defaults(func=cmd_bench)

    k = sub.add_parser("keygen", help="generate a key pair into two new files (secret key: mode 0600)")
    k.add_argument("--force", action="store_true",
                   help="replace existing files (each is written anew and renamed over the old one)")
    k.add_argument("family")
    k.add_argument("public_key")
    k.add_argument("secret_key")
    k.set_defaults(func=cmd_keygen)

    s = sub.add_parser("sign", help="sign a file ('-': standard input / output)")
    s.add_argument("family")
    s.add_argument("secret_key")
    s.add_argument("message")
    s.add_argument("signature")
    s.set_defaults(func=cmd_sign)

    v = sub.add_parser("verify", help="verify a signature (exit 0 valid, 1 invalid; '-': standard input)")
    v.add_argument("family")
    v.add_argument("public_key")
    v.add_argument("message")
    v.add_argument("signature")
    v.set_defaults(func=cmd_verify)
    return p


def main(argv: list[str] | None = None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    args = build_parser().parse_args(argv)
    args.argv = argv
    try:
        return args.func(args)
    except CliError as exc:
        print(f"kelvarin: {exc}", file=sys.stderr)
        return 2
    except MemoryError:
        print("kelvarin: out of memory", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("kelvarin: interrupted", file=sys.stderr)
        return 130


if __name__ == "__main__":
    sys.exit(main())
