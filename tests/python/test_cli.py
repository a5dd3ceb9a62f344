"""The command-line tool: files in, files out, one-line errors (the benchmark: test_bench.py)."""

import os
import stat
import subprocess
import sys

import pytest

from conftest import EMULATED, SANITIZED

posix_only = pytest.mark.skipif(os.name != "posix", reason="POSIX file modes, umask, symbolic links, terminals")


def run(*args, cwd=None, input=None, text=True, **kw):
    return subprocess.run([sys.executable, "-m", "kelvarin_cli", *args], capture_output=True, text=text, cwd=cwd,
                          input=input, timeout=300, **kw)


def one_line_error(res, text):
    assert res.returncode == 2, (res.returncode, res.stderr)
    stderr = res.stderr if isinstance(res.stderr, str) else res.stderr.decode()
    assert stderr.count("\n") == 1 and stderr.startswith("kelvarin: ") and text in stderr, stderr
    assert "Traceback" not in stderr


@pytest.mark.parametrize("family", ["ed25519", "mldsa44"])
def test_keygen_sign_verify_files(tmp_path, family):
    pk, sk, msg, sig = (str(tmp_path / n) for n in ("pk", "sk", "msg", "sig"))
    with open(msg, "wb") as fh:
        fh.write(b"file contents\n" * 100)
    assert run("keygen", family, pk, sk).returncode == 0
    if os.name == "posix":  # file modes: POSIX only (see the posix_only tests below); Windows has ACLs
        assert stat.S_IMODE(os.stat(sk).st_mode) == 0o600
    assert run("sign", family, sk, msg, sig).returncode == 0
    ok = run("verify", family, pk, msg, sig)
    assert (ok.returncode, ok.stdout) == (0, "valid\n")
    with open(msg, "ab") as fh:
        fh.write(b"!")
    bad = run("verify", family, pk, msg, sig)
    assert (bad.returncode, bad.stdout) == (1, "invalid\n")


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
        (("keygen", "ed448", pk, sk), "unknown family 'ed448' (known: ed25519, falcon512, "),
    ]
    for args, text in cases:
        one_line_error(run(*args), text)


def test_version_from_installed_metadata():
    from importlib.metadata import version

    res = run("--version")
    assert (res.returncode, res.stdout) == (0, f"kelvarin {version('kelvarin')}\n")


# ---------------------------------------------------------------- secret-key files


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def keygen(*args, umask=0o022):
    return run("keygen", *args, preexec_fn=lambda: os.umask(umask))


@posix_only
def test_keygen_refuses_existing_files_and_force_writes_new_0600_files(tmp_path):
    pk, sk = tmp_path / "pk", tmp_path / "sk"
    sk.write_bytes(b"old secret")
    os.chmod(sk, 0o644)
    old_inode = os.stat(sk).st_ino
    one_line_error(keygen("ed25519", str(pk), str(sk)), f"secret key file exists: {sk} (use --force")
    assert sk.read_bytes() == b"old secret" and mode(sk) == 0o644
    assert not pk.exists()  # nothing half-written
    res = keygen("--force", "ed25519", str(pk), str(sk))
    assert res.returncode == 0, res.stderr
    assert mode(sk) == 0o600 and len(sk.read_bytes()) == 64 and os.stat(sk).st_ino != old_inode
    assert mode(pk) == 0o644 and len(pk.read_bytes()) == 32
    # An existing public key is refused too, and then no secret key is left behind.
    sk.unlink()
    one_line_error(keygen("ed25519", str(pk), str(sk)), "public key file exists")
    assert not sk.exists()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["pk"]  # no staging files left


@posix_only
def test_keygen_through_a_symlink(tmp_path):
    target, link, pk = tmp_path / "target", tmp_path / "sk", tmp_path / "pk"
    target.write_bytes(b"someone else's file")
    os.chmod(target, 0o644)
    link.symlink_to(target)
    one_line_error(keygen("ed25519", str(pk), str(link)), "secret key file exists")
    dangling = tmp_path / "dangling"
    dangling.symlink_to(tmp_path / "absent")
    one_line_error(keygen("ed25519", str(tmp_path / "pk2"), str(dangling)), "secret key file exists")
    assert not (tmp_path / "absent").exists()
    # --force replaces the link itself with a new 0600 file; the file it pointed to is untouched.
    assert keygen("--force", "ed25519", str(pk), str(link)).returncode == 0
    assert not link.is_symlink() and mode(link) == 0o600 and len(link.read_bytes()) == 64
    assert target.read_bytes() == b"someone else's file" and mode(target) == 0o644


@posix_only
@pytest.mark.parametrize("force", [(), ("--force",)])
def test_keygen_refuses_one_file_for_both_keys(tmp_path, force):
    same = tmp_path / "key"
    for second in (str(same), str(tmp_path / "." / "key")):
        one_line_error(keygen(*force, "ed25519", str(same), second), "must be two different files")
    assert not same.exists()
    one_line_error(keygen(*force, "ed25519", "-", str(tmp_path / "sk")), "'-' is not accepted")


@posix_only
def test_keygen_secret_key_mode_ignores_a_permissive_umask(tmp_path):
    pk, sk = tmp_path / "pk", tmp_path / "sk"
    assert keygen("mldsa44", str(pk), str(sk), umask=0).returncode == 0
    assert mode(sk) == 0o600 and mode(pk) == 0o666


# ---------------------------------------------------------------- '-' as standard input / output


def test_dash_streams(tmp_path):
    pk, sk, sig = tmp_path / "pk", tmp_path / "sk", tmp_path / "sig"
    assert run("keygen", "ed25519", str(pk), str(sk)).returncode == 0
    msg = bytes(range(256)) * 3
    signed = run("sign", "ed25519", str(sk), "-", "-", input=msg, text=False)  # message in, signature out
    assert signed.returncode == 0 and len(signed.stdout) == 64
    sig.write_bytes(signed.stdout)
    (tmp_path / "msg").write_bytes(msg)
    for args, data in [((str(pk), "-", str(sig)), msg), ((str(pk), str(tmp_path / "msg"), "-"), signed.stdout),
                       (("-", str(tmp_path / "msg"), str(sig)), pk.read_bytes())]:
        ok = run("verify", "ed25519", *args, input=data, text=False)
        assert (ok.returncode, ok.stdout) == (0, f"valid{os.linesep}".encode()), args
    bad = run("verify", "ed25519", str(pk), "-", str(sig), input=msg + b"!", text=False)
    assert (bad.returncode, bad.stdout) == (1, f"invalid{os.linesep}".encode())
    # Secret key from standard input, signature into a file; no file named '-' appears anywhere.
    assert run("sign", "ed25519", "-", str(tmp_path / "msg"), str(sig), input=sk.read_bytes(),
               text=False).returncode == 0
    assert run("verify", "ed25519", str(pk), str(tmp_path / "msg"), str(sig)).returncode == 0
    assert not (tmp_path / "-").exists()
    one_line_error(run("verify", "ed25519", str(pk), "-", "-", input="", cwd=tmp_path), "only one of the inputs")
    one_line_error(run("sign", "ed25519", "-", "-", str(sig), input="", cwd=tmp_path), "only one of the inputs")
    one_line_error(run("sign", "ed25519", "-", str(tmp_path / "msg"), str(sig), input="short"),
                   "standard input: a ed25519 secret key is 64 bytes, this file has 5")


@pytest.mark.skipif(SANITIZED or not sys.platform.startswith("linux"),
                    reason="limits the address space (Linux; the sanitizers need a large one)")
@pytest.mark.skipif(EMULATED is not None, reason=f"{EMULATED} does not apply RLIMIT_AS to the emulated process")
def test_input_larger_than_memory_is_a_one_line_error(tmp_path):
    import resource

    pk, sk, big = tmp_path / "pk", tmp_path / "sk", tmp_path / "big"
    assert run("keygen", "ed25519", str(pk), str(sk)).returncode == 0
    with open(big, "wb") as fh:  # sparse: takes no disk space
        fh.truncate(3 << 30)
    limit = 1 << 30

    def cap():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    res = run("sign", "ed25519", str(sk), str(big), str(tmp_path / "sig"), preexec_fn=cap)
    one_line_error(res, f"message file {big} is too large to hold in memory")
    assert not (tmp_path / "sig").exists()
