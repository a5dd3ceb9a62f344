"""`kelvarin bench`: one whole run with a tiny budget (its JSON, table and plot), the README block
written from that JSON, and the cross-verification caught failing."""

import dataclasses
import importlib.util
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

import kelvarin
from conftest import FAMILY_TABLE, SANITIZED, needs_cryptography
from kelvarin_cli import __main__ as cli
from kelvarin_cli import bench, peers

ROOT = Path(__file__).resolve().parents[2]
HAVE_MATPLOTLIB = importlib.util.find_spec("matplotlib") is not None
SIZES = [32, 1024]
ROUNDS = 2
# Under the sanitizers 3072-bit RSA key generation is several times slower: those two sit out there.
FAMILIES = [row for row in FAMILY_TABLE if not (SANITIZED and row[0].startswith("rsa3072"))]


def run(*args, **kw):
    return subprocess.run([sys.executable, "-m", "kelvarin_cli", *args], capture_output=True, text=True, timeout=900,
                          **kw)


def loads(library: str) -> bool:
    module = peers.LIBRARIES[library][0]
    try:
        __import__(module)
        return True
    except ImportError:
        return False


@pytest.fixture(scope="module")
def whole_run(tmp_path_factory):
    """Every family, every installed peer, two message sizes, two rounds of a tiny budget."""
    out = tmp_path_factory.mktemp("bench")
    args = ["bench", "--compare", "--seconds", "0.01", "--rounds", str(ROUNDS), "--sizes", "32,1K",
            "--json", str(out / "bench.json")]
    if len(FAMILIES) < len(FAMILY_TABLE):
        args += [a for row in FAMILIES for a in ("--family", row[0])]
    if HAVE_MATPLOTLIB:
        args += ["--plot", str(out / "bench.png")]
    res = run(*args)
    assert res.returncode == 0, res.stderr
    return res, json.loads((out / "bench.json").read_text(encoding="utf-8")), out


def test_whole_run_json_shape(whole_run):
    res, doc, _ = whole_run
    assert {"machine", "libraries", "rounds", "results", "sizes", "interop"} <= set(doc)
    assert doc["rounds"] == ROUNDS and doc["message_sizes"] == SIZES
    assert {"cpu", "cores", "python"} <= set(doc["machine"])
    assert doc["libraries"]["kelvarin"] and doc["budget"]["seconds_per_figure"] == 0.01

    prefixes = [row[0] for row in FAMILIES]
    assert sorted(f["family"] for f in doc["families"]) == sorted(prefixes)
    assert doc["sizes"] == {p: {"public_key": pk, "secret_key": sk, "signature": sig}
                            for p, pk, sk, sig, *_ in FAMILIES}

    # Every peer the table names whose library loads here is measured, or named in a skip note.
    skipped = {(s["library"], f) for s in doc["skipped"] for f in s["families"]}
    for fam in doc["families"]:
        measured = [p["library"] for p in fam["peers"]]
        for spec in peers.profile(fam["family"]).peers:
            if loads(spec.library):
                assert spec.library in measured or (spec.library, fam["family"]) in skipped, (fam, spec.library)
                if spec.library in measured:
                    assert spec.library in doc["libraries"]
    # Some peer was measured, unless every importable library was named as skipped (under wine,
    # cryptography imports but its compiled part does not load).
    named = {s["library"] for s in doc["skipped"]}
    assert any(f["peers"] for f in doc["families"]) or all(lib in named for lib in peers.LIBRARIES if loads(lib))

    # One figure per family, operation, message size and library; medians inside their spread.
    expected = {(f["family"], op, size, lib) for f in doc["families"]
                for lib in ["kelvarin"] + [p["library"] for p in f["peers"]]
                for op, size in [("keygen", None)] + [(o, s) for o in ("sign", "verify") for s in SIZES]}
    got = [(r["family"], r["operation"], r["message_bytes"], r["library"]) for r in doc["results"]]
    assert sorted(got, key=str) == sorted(expected, key=str)
    for r in doc["results"]:
        ops = r["ops_per_s"]
        assert set(ops) == {"median", "min", "max"}
        assert 0 < ops["min"] <= ops["median"] <= ops["max"], r
        assert r["operations"] >= ROUNDS * bench.MIN_OPS

    # One cross-verification per (family, peer), every one agreeing both ways.
    pairs = [(c["family"], c["peer"]) for c in doc["interop"]]
    assert sorted(pairs) == sorted((f["family"], p["library"]) for f in doc["families"] for p in f["peers"])
    for c in doc["interop"]:
        assert c["ours_verified_by_peer"] and c["peers_verified_by_ours"] and c["tampered_rejected"], c

    # The table: the Markdown header, and a row per family.
    lines = res.stdout.splitlines()
    assert lines[0].startswith("| family ") and "keygen/s" in lines[0] and set(lines[1]) <= set("|-: ")
    for p in prefixes:
        assert any(line.startswith(f"| {p} (") for line in lines), p
    assert res.stderr == ""  # no progress bar into a pipe


@pytest.mark.skipif(not HAVE_MATPLOTLIB, reason="--plot needs matplotlib")
def test_whole_run_plot_is_a_png(whole_run):
    _, _, out = whole_run
    assert (out / "bench.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_readme_block_written_from_the_json(whole_run, tmp_path):
    _, doc, out = whole_run
    tool = [sys.executable, str(ROOT / "tools" / "bench_readme.py"), str(out / "bench.json")]
    readme = tmp_path / "README.md"
    readme.write_text("# Title\n\n## Performance\n\n<!-- bench:start -->\nold figures\n<!-- bench:end -->\n\n"
                      "## Next\ntext after\n", encoding="utf-8")
    assert subprocess.run(tool + [str(readme), "--check"], capture_output=True).returncode == 1  # stale
    assert subprocess.run(tool + [str(readme)], capture_output=True).returncode == 0
    text = readme.read_text(encoding="utf-8")
    assert text.startswith("# Title\n\n## Performance\n\n<!-- bench:start -->\n")
    assert text.endswith("<!-- bench:end -->\n\n## Next\ntext after\n") and "old figures" not in text
    assert f"Measured on {doc['date'][:10]} with `{doc['command']}`" in text
    assert "\n\n| family " in text and "| mldsa44 (L2) " in text  # a table needs a blank line before it
    assert subprocess.run(tool + [str(readme), "--check"], capture_output=True).returncode == 0
    readme.write_text("no markers\n", encoding="utf-8")
    res = subprocess.run(tool + [str(readme)], capture_output=True, text=True)
    assert res.returncode == 2 and "each marker once" in res.stderr


# ---------------------------------------------------------------- the cross-verification, failing


def _flip(sig: bytes) -> bytes:
    return sig[:-1] + bytes([sig[-1] ^ 0x40])


# Each case spoils one side before the run and returns what it does to the cryptography peer.
def _peer_signs_wrong(monkeypatch):
    return lambda peer: dataclasses.replace(peer, sign=lambda m, sk: _flip(peer.sign(m, sk)))


def _peer_accepts_anything(monkeypatch):
    return lambda peer: dataclasses.replace(peer, verify=lambda sig, m, pk: True)


def _ours_sign_another_message(monkeypatch):
    # Self-consistent but not Ed25519 of the message: our own check passes, the peers' fails.
    sign, verify = kelvarin.ed25519_sign, kelvarin.ed25519_verify
    monkeypatch.setattr(kelvarin, "ed25519_sign", lambda m, sk: sign(b"!" + m, sk))
    monkeypatch.setattr(kelvarin, "ed25519_verify", lambda sig, m, pk: verify(sig, b"!" + m, pk))
    return lambda peer: peer


@needs_cryptography
@pytest.mark.parametrize("spoil, only_cryptography, fails", [
    (_peer_signs_wrong, True, {"peers_verified_by_ours"}),
    (_peer_accepts_anything, True, {"tampered_rejected"}),
    (_ours_sign_another_message, False, {"ours_verified_by_peer", "peers_verified_by_ours"}),
])
def test_cross_verification_catches_a_wrong_signature(spoil, only_cryptography, fails, monkeypatch, tmp_path,
                                                       capsys):
    spoil_peer = spoil(monkeypatch)
    real_find = bench.find

    def find(prefixes):
        found = real_find(prefixes)
        found.peers = {p: [spoil_peer(peer) if peer.library == "cryptography" else peer for peer in ps]
                       for p, ps in found.peers.items()}
        return found

    monkeypatch.setattr(bench, "find", find)
    out = tmp_path / "bench.json"
    status = cli.main(["bench", "--compare", "--family", "ed25519", "--seconds", "0.001", "--rounds", "1",
                       "--sizes", "32", "--json", str(out)])
    captured = capsys.readouterr()
    assert status == 1
    assert "CROSS-VERIFICATION FAILED" in captured.err and "ed25519 with cryptography" in captured.err
    assert "**NO**" in captured.out
    checks = json.loads(out.read_text(encoding="utf-8"))["interop"]
    assert "cryptography" in {c["peer"] for c in checks}
    for c in checks:
        spoilt = c["peer"] == "cryptography" or not only_cryptography
        flags = {k for k in ("ours_verified_by_peer", "peers_verified_by_ours", "tampered_rejected") if not c[k]}
        assert flags == (fails if spoilt else set()), c


def test_a_missing_or_failing_peer_is_named_once_and_skipped(monkeypatch):
    def absent():
        raise ImportError("No module named 'nosuchlib'")

    def broken():
        raise RuntimeError("engine refused")

    spec = {"a": (peers.PeerSpec("nosuchlib", absent),), "b": (peers.PeerSpec("nosuchlib", absent),
                                                               peers.PeerSpec("brokenlib", broken)),
            "c": (peers.PeerSpec("brokenlib", broken),)}
    monkeypatch.setattr(peers, "PROFILES", {k: peers.Profile(k, peers.LEVEL_3, "L3", v) for k, v in spec.items()})
    found = peers.find(["a", "b", "c"])
    assert found.peers == {"a": [], "b": [], "c": []}
    notes = {s["library"]: s for s in found.skipped}
    assert len(found.skipped) == 2
    assert notes["nosuchlib"]["families"] == ["a", "b"] and "not installed" in notes["nosuchlib"]["reason"]
    assert notes["brokenlib"]["families"] == ["b", "c"] and "engine refused" in notes["brokenlib"]["reason"]


# ---------------------------------------------------------------- arguments and the terminal


@pytest.mark.skipif(os.name != "posix", reason="a pseudo-terminal")
def test_progress_bar_only_on_a_terminal():
    import pty

    leader, follower = pty.openpty()
    try:
        res = subprocess.run([sys.executable, "-m", "kelvarin_cli", "bench", "--seconds", "0.01", "--rounds", "2",
                              "--sizes", "32", "--family", "ed25519"], stdout=subprocess.PIPE, stderr=follower,
                             text=True)
        os.close(follower)
        follower = -1
        bar = b""
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:  # the terminal's other side is closed
                break
            if not chunk:
                break
            bar += chunk
    finally:
        os.close(leader)
        if follower >= 0:
            os.close(follower)
    assert res.returncode == 0
    # keygen, sign and verify at one size, two rounds each
    assert b"\r[" in bar and b"6/6 done" in bar


@pytest.mark.parametrize("args, text", [
    (("--seconds", "-1"), "--seconds must be a positive number of seconds, not -1.0"),
    (("--seconds", "0"), "--seconds must be a positive number"),
    (("--seconds", "nan"), "not nan"),
    (("--seconds", "inf"), "not inf"),
    (("--rounds", "0"), "--rounds must be at least 1, not 0"),
    (("--sizes", "32,1X"), "--sizes: '1X' is not a message size"),
    (("--sizes", "0"), "a message size must be at least 1 byte"),
    (("--family", "ed25519", "--family", "nope"),
     f"unknown family 'nope' (known: {', '.join(row[0] for row in FAMILY_TABLE)})"),
])
def test_arguments_are_validated(args, text):
    res = run("bench", *args)
    assert res.returncode == 2 and res.stderr.startswith("kelvarin: ") and text in res.stderr, res.stderr
    assert res.stderr.count("\n") == 1 and "Traceback" not in res.stderr


@pytest.mark.parametrize("text, sizes", [("32,1K,64K,1M", [32, 1024, 65536, 1 << 20]),
                                         ("1MiB, 64KiB,7", [7, 65536, 1 << 20]), ("100B,100", [100])])
def test_sizes_argument(text, sizes):
    assert cli._sizes(text) == sizes
