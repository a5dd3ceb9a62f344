"""The command-line tool: files in, files out, one-line errors, and the benchmark."""

import os
import stat
import subprocess
import sys

import pytest

from conftest import needs_cryptography


def run(*args, cwd=None):
    return subprocess.run([sys.executable, "-m", "kelvarin_cli", *args], capture_output=True, text=True, cwd=cwd)


@pytest.mark.parametrize("family", ["ed25519", "mldsa44"])
def test_keygen_sign_verify_files(tmp_path, family):
    pk, sk, msg, sig = (str(tmp_path / n) for n in ("pk", "sk", "msg", "sig"))
    with open(msg, "wb") as fh:
        fh.write(b"file contents\n" * 100)
    assert run("keygen", family, pk, sk).returncode == 0
    assert run("sign", family, sk, msg, sig).returncode == 0
    ok = run("verify", family, pk, msg, sig)
    assert (ok.returncode, ok.stdout) == (0, "valid\n")
    with open(msg, "ab") as fh:
        fh.write(b"!")
    bad = run("verify", family, pk, msg, sig)
    assert (bad.returncode, bad.stdout) == (1, "invalid\n")


@pytest.mark.skipif(sys.platform == "win32", reason="POSIX file modes; on Windows a file's access is its ACL")
def test_secret_key_file_mode_is_0600(tmp_path):
    pk, sk = str(tmp_path / "pk"), str(tmp_path / "sk")
    assert run("keygen", "ed25519", pk, sk).returncode == 0
    assert stat.S_IMODE(os.stat(sk).st_mode) == 0o600


def test_errors_are_one_line_without_traceback(tmp_path):
    pk, sk, msg = (str(tmp_path / n) for n in ("pk", "sk", "msg"))
    assert run("keygen", "ed25519", pk, sk).returncode == 0
    with open(msg, "wb") as fh:
        fh.write(b"x")
    cases = [
        (("sign", "ed25519", str(tmp_path / "absent"), msg, str(tmp_path / "sig")), "secret key file not found"),
        (("sign", "ed25519", pk, msg, str(tmp_path / "sig")), "secret key is 64 bytes, this file has 32"),
        (("verify", "ed25519", sk, msg, msg), "public key is 32 bytes, this file has 64"),
        (("verify", "ed25519", pk, str(tmp_path / "nomsg"), msg), "message file not found"),
        (("keygen", "ed448", pk, sk), "unknown family 'ed448'"),
        (("bench", "--family", "nope"), "unknown family 'nope'"),
    ]
    for args, text in cases:
        res = run(*args)
        assert res.returncode == 2, args
        assert res.stderr.count("\n") == 1 and text in res.stderr, res.stderr
        assert "Traceback" not in res.stderr


@needs_cryptography
def test_bench_table_compare_and_plot(tmp_path):
    png = tmp_path / "bench.png"
    res = run("bench", "--compare", "--seconds", "0.02", "--family", "ed25519", "--family", "hawk512",
              "--plot", str(png))
    assert res.returncode == 0, res.stderr
    lines = res.stdout.splitlines()
    assert lines[0].split()[:7] == ["family", "pk", "sk", "sig", "keygen/s", "sign/s", "verify/s"]
    ed = next(l.split() for l in lines if l.startswith("ed25519 "))
    assert ed[1:4] == ["32", "64", "64"]
    assert len(ed) == 13 and float(ed[-1]) > 0  # ratios against the peer
    hawk = next(l.split() for l in lines if l.startswith("hawk512 "))
    assert hawk[1:4] == ["1024", "184", "555"] and hawk[-1] == "-"  # no peer for HAWK
    assert "[" in res.stderr and "done" in res.stderr  # the progress bar
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
