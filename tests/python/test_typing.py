"""Type checkers find the installed stubs (the stub-only package kelvarin-stubs) and the stubs match the module."""

import os
import shutil
import subprocess
import sys
import textwrap

import pytest

from conftest import FAMILIES, SANITIZED

pytestmark = pytest.mark.skipif(SANITIZED, reason="type checking looks at the installed package, not the build")

# A small caller of the module (two of its families); the last line is a planted type error that must be
# reported.
A, B = FAMILIES[-1], FAMILIES[0]
SAMPLE = textwrap.dedent(
    f"""\
    import kelvarin

    pk, sk = kelvarin.{A}_keypair()
    sig: bytes = kelvarin.{A}_sign(b"message", sk)
    ok: bool = kelvarin.{A}_verify(memoryview(sig), bytearray(b"message"), pk)
    size: int = kelvarin.{A.upper()}_BYTES + kelvarin.{B.upper()}_PUBLICKEYBYTES
    planted: str = kelvarin.{B}_verify(sig, b"message", pk)
    """
)
PLANTED_LINE = 7


def _checker_env():
    # The checkers run from a scratch directory, so only the installed package can answer.
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    env.pop("MYPYPATH", None)
    return env


@pytest.fixture
def sample(tmp_path):
    path = tmp_path / "sample.py"
    path.write_text(SAMPLE)
    return path


def test_mypy_strict_finds_the_stubs_and_the_planted_error(sample):
    pytest.importorskip("mypy")
    res = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--python-executable",
                          sys.executable, sample.name], capture_output=True, text=True, cwd=sample.parent,
                         env=_checker_env())
    out = res.stdout + res.stderr
    assert "Cannot find implementation or library stub" not in out and "import-untyped" not in out, out
    errors = [line for line in res.stdout.splitlines() if ": error:" in line]
    assert len(errors) == 1, out
    assert errors[0].startswith(f"{sample.name}:{PLANTED_LINE}:") and '"bool"' in errors[0] and '"str"' in errors[0]
    assert res.returncode == 1


def test_mypy_stubtest_is_clean():
    pytest.importorskip("mypy")
    res = subprocess.run([sys.executable, "-m", "mypy.stubtest", "kelvarin"], capture_output=True, text=True,
                         env=_checker_env(), cwd=os.path.dirname(sys.executable))
    assert res.returncode == 0, res.stdout + res.stderr
    assert "Success" in res.stdout


def test_pyright_finds_the_stubs_and_the_planted_error(sample):
    pyright = shutil.which("pyright", path=os.path.dirname(sys.executable)) or shutil.which("pyright")
    if pyright is None:
        pytest.skip("pyright is not installed (pip install 'kelvarin[test]')")
    if shutil.which("node") is None:
        pytest.skip("pyright needs Node.js, which is not installed here; mypy covers the stubs")
    res = subprocess.run([pyright, "--pythonpath", sys.executable, "--outputjson", sample.name],
                         capture_output=True, text=True, cwd=sample.parent, env=_checker_env())
    if not res.stdout.lstrip().startswith("{"):
        pytest.skip(f"pyright could not run here: {(res.stderr or res.stdout).strip()[:200]}")
    import json

    report = json.loads(res.stdout)
    diags = [d for d in report["generalDiagnostics"] if d["severity"] == "error"]
    assert [(d["range"]["start"]["line"] + 1, d["rule"]) for d in diags] == [(PLANTED_LINE, "reportAssignmentType")], \
        diags
