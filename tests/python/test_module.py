"""The module's surface and the behaviour every family's three wrappers share."""

import subprocess
import sys

import pytest

import kelvarin
from conftest import EMULATED, FAMILIES, FAMILY_TABLE

OPS = ("keypair", "sign", "verify")
CONSTANTS = ("PUBLICKEYBYTES", "SECRETKEYBYTES", "BYTES")


def fn(prefix, op):
    return getattr(kelvarin, f"{prefix}_{op}")


@pytest.mark.smoke
def test_whole_surface_in_registration_order():
    names = [n for n in vars(kelvarin) if not n.startswith("__")]
    functions = [n for n in names if callable(getattr(kelvarin, n))]
    constants = [n for n in names if isinstance(getattr(kelvarin, n), int)]
    assert functions == [f"{p}_{op}" for p in FAMILIES for op in OPS]
    assert constants == [f"{p.upper()}_{k}" for p in FAMILIES for k in CONSTANTS]
    assert set(names) == set(functions) | set(constants)
    assert kelvarin.__doc__ == "python function wrapper c lang pqc and not-pqc sign algo"


@pytest.mark.smoke
@pytest.mark.parametrize("row", FAMILY_TABLE, ids=FAMILIES)
def test_keypair_sign_verify_roundtrip(row, keys):
    prefix, pk_len, sk_len, sig_len = row[:4]
    pk, sk = keys(prefix)
    assert type(pk) is bytes and type(sk) is bytes
    assert (len(pk), len(sk)) == (pk_len, sk_len)
    for msg in (b"", b"m", bytes(range(256)) * 5):
        sig = fn(prefix, "sign")(msg, sk)
        assert type(sig) is bytes and len(sig) == sig_len
        assert fn(prefix, "verify")(sig, msg, pk) is True
        assert fn(prefix, "verify")(sig, msg + b"\0", pk) is False
    # Signing twice: deterministic for Ed25519, fresh randomness everywhere else.
    again = fn(prefix, "sign")(b"m", sk)
    assert (again == fn(prefix, "sign")(b"m", sk)) == (prefix == "ed25519")


@pytest.mark.parametrize("row", FAMILY_TABLE, ids=FAMILIES)
def test_two_keypairs_differ(row, keys):
    prefix = row[0]
    if prefix.startswith("rsa3072") and __import__("conftest").SANITIZED:
        pytest.skip("3072-bit key generation under the sanitizers is slow; the 2048-bit families cover it")
    assert fn(prefix, "keypair")() != keys(prefix)


@pytest.mark.parametrize("row", FAMILY_TABLE, ids=FAMILIES)
def test_argument_errors(row, keys):
    prefix, pk_len, sk_len, sig_len = row[:4]
    pk, sk = keys(prefix)
    sig = fn(prefix, "sign")(b"msg", sk)
    with pytest.raises(TypeError):
        fn(prefix, "keypair")(b"")
    with pytest.raises(TypeError):
        fn(prefix, "sign")(message=b"msg", secret_key=sk)
    with pytest.raises(TypeError):
        fn(prefix, "sign")(b"msg")
    with pytest.raises(TypeError):
        fn(prefix, "sign")("msg", sk)
    with pytest.raises(TypeError):
        fn(prefix, "verify")(sig, b"msg", pk, b"")
    with pytest.raises(TypeError):
        fn(prefix, "verify")(sig, "msg", pk)
    for bad_sk in (sk[:-1], sk + b"\0", b"", pk):
        with pytest.raises(ValueError, match="^invalid secret key length$"):
            fn(prefix, "sign")(b"msg", bad_sk)
    for bad_pk in (pk[:-1], pk + b"\0", b"", sk):
        with pytest.raises(ValueError, match="^invalid public key length$"):
            fn(prefix, "verify")(sig, b"msg", bad_pk)
        with pytest.raises(ValueError, match="^invalid public key length$"):
            fn(prefix, "verify")(b"", b"msg", bad_pk)


@pytest.mark.parametrize("row", FAMILY_TABLE, ids=FAMILIES)
def test_bad_signatures_are_false_not_errors(row, keys):
    prefix, pk_len, sk_len, sig_len = row[:4]
    pk, sk = keys(prefix)
    sig = fn(prefix, "sign")(b"msg", sk)
    for bad in (b"", sig[:1], sig[: sig_len // 2], sig[:-1], bytes(sig_len),
                bytes([sig[0]]) + bytes([sig[1] ^ 1]) + sig[2:], sig[:-1] + bytes([sig[-1] ^ 0x40])):
        assert fn(prefix, "verify")(bad, b"msg", pk) is False


@pytest.mark.parametrize("row", FAMILY_TABLE, ids=FAMILIES)
def test_buffer_types(row, keys):
    prefix = row[0]
    pk, sk = keys(prefix)
    msg = bytearray(b"buffer protocol")
    sig = fn(prefix, "sign")(memoryview(msg), bytearray(sk))
    assert fn(prefix, "verify")(bytearray(sig), msg, memoryview(pk)) is True
    assert fn(prefix, "verify")(memoryview(sig), memoryview(msg)[1:], pk) is False
    with pytest.raises((TypeError, BufferError)):
        fn(prefix, "sign")(memoryview(b"abcd")[::2], sk)  # not C-contiguous
    with pytest.raises(TypeError):
        fn(prefix, "sign")(b"msg", 12345)


def test_cross_family_keys_are_refused_by_length(keys):
    # The first family's keys, given to every family whose key sizes differ from its own.
    first, pk_len, sk_len, _ = FAMILY_TABLE[0]
    pk, sk = keys(first)
    others = [row for row in FAMILY_TABLE[1:] if (row[1], row[2]) != (pk_len, sk_len)]
    assert others
    for prefix, other_pk_len, other_sk_len, _ in others:
        if other_sk_len != sk_len:
            with pytest.raises(ValueError, match="^invalid secret key length$"):
                fn(prefix, "sign")(b"", sk)
        if other_pk_len != pk_len:
            with pytest.raises(ValueError, match="^invalid public key length$"):
                fn(prefix, "verify")(b"", b"", pk)


@pytest.mark.skipif(sys.platform == "win32", reason="nm -D reads ELF symbol tables; the .pyd's PE export table "
                    "is checked by test_platform.py::test_pyd_exports_only_the_init_function_and_needs_only_system_dlls")
@pytest.mark.skipif(EMULATED is not None, reason=f"no nm in the arm64 tree ({EMULATED}); the export list is the "
                    "same version script on every Linux build")
def test_only_the_init_function_is_exported():
    out = subprocess.run(["nm", "-D", "--defined-only", kelvarin.__file__], capture_output=True, text=True,
                         check=True).stdout
    symbols = [line.split()[-1] for line in out.splitlines() if line.strip()]
    assert symbols == ["PyInit_kelvarin"]


@pytest.mark.smoke
def test_type_stubs_describe_the_module():
    import ast
    from pathlib import Path

    stub = Path(__file__).resolve().parents[2] / "module" / "kelvarin.pyi"
    tree = ast.parse(stub.read_text())
    funcs = [n for n in tree.body if isinstance(n, ast.FunctionDef)]
    assert [f.name for f in funcs] == [f"{p}_{op}" for p in FAMILIES for op in OPS]
    for f in funcs:
        assert ast.get_docstring(f) == getattr(kelvarin, f.name).__doc__
        assert not f.args.args and not f.args.kwonlyargs and f.args.vararg is None
        assert len(f.args.posonlyargs) == {"keypair": 0, "sign": 2, "verify": 3}[f.name.rsplit("_", 1)[1]]
    consts = {n.target.id: n.value.value for n in tree.body if isinstance(n, ast.AnnAssign)}
    assert list(consts) == [f"{p.upper()}_{k}" for p in FAMILIES for k in CONSTANTS]
    assert consts == {name: getattr(kelvarin, name) for name in consts}
    # Installed as the stub-only package kelvarin-stubs (see test_typing.py for the type checkers).
    from importlib.metadata import distribution

    dist = distribution("kelvarin")
    installed = [f for f in dist.files or [] if f.as_posix() == "kelvarin-stubs/__init__.pyi"]
    assert len(installed) == 1
    assert Path(dist.locate_file(installed[0])).read_text() == stub.read_text()


SIGNATURES = {"keypair": [], "sign": ["message", "secret_key"], "verify": ["signature", "message", "public_key"]}


@pytest.mark.parametrize("row", FAMILY_TABLE, ids=FAMILIES)
def test_text_signatures(row):
    # help() and inspect.signature see the positional-only parameters, while __doc__ stays the
    # docstring alone (test_docstrings_and_constants).
    import inspect
    import pydoc

    for op, names in SIGNATURES.items():
        f = fn(row[0], op)
        params = list(inspect.signature(f).parameters.values())
        assert [p.name for p in params] == names
        assert all(p.kind is inspect.Parameter.POSITIONAL_ONLY for p in params)
        assert f.__text_signature__ == "(" + ", ".join(["$module", *names, "/"]) + ")"
        assert f"{row[0]}_{op}({', '.join([*names, '/']) if names else ''})" in pydoc.render_doc(f, renderer=pydoc.plaintext)
