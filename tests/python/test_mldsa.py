"""ML-DSA-44, -65 and -87 families: the Wycheproof verification files and the empty-context known answers through
the module, the family's length and key rules, and cross-checks against the ML-DSA of the `cryptography` package
(OpenSSL) in both directions, including key generation from the same seed."""

import json
import os
import subprocess
from pathlib import Path

import pytest

import kelvarin

VECTORS = Path(__file__).resolve().parents[1] / "vectors" / "mldsa"
SANITIZED = os.environ.get("KV_SANITIZED") == "1"
SETS = ["44", "65", "87"]

pytestmark = pytest.mark.skipif(not hasattr(kelvarin, "mldsa44_keypair"), reason="mldsa not built")

try:
    from cryptography.exceptions import InvalidSignature
    from cryptography.hazmat.primitives.asymmetric import mldsa as crypto_mldsa

    crypto_mldsa.MLDSA44PrivateKey.generate()
    CRYPTO_SKIP = None
except Exception as exc:  # ImportError, or an OpenSSL without ML-DSA (UnsupportedAlgorithm)
    CRYPTO_SKIP = f"cryptography's ML-DSA is not available here: {exc!r}"
needs_crypto = pytest.mark.skipif(CRYPTO_SKIP is not None, reason=CRYPTO_SKIP or "")


def load(name: str):
    return json.loads((VECTORS / name).read_text())


def op(bits: str, name: str):
    return getattr(kelvarin, f"mldsa{bits}_{name}")


def size(bits: str, what: str) -> int:
    return getattr(kelvarin, f"MLDSA{bits}_{what}")


def verdict(bits: str, sig: bytes, msg: bytes, pk: bytes) -> bool:
    """The family's answer; a public key of the wrong length is refused with ValueError (counts as invalid)."""
    if len(pk) != size(bits, "PUBLICKEYBYTES"):
        with pytest.raises(ValueError, match="^invalid public key length$"):
            op(bits, "verify")(sig, msg, pk)
        return False
    result = op(bits, "verify")(sig, msg, pk)
    assert result is True or result is False
    return result


# ---- vectors through the module ------------------------------------------------------------------------------


@pytest.mark.parametrize("bits", SETS)
def test_wycheproof_verify_file(bits):
    """The whole file. The module verifies under the empty context only, so a case whose signature was made with a
    non-empty context must give False whatever Wycheproof's verdict under that context (the C++ tests run these
    cases through the context form)."""
    doc = load(f"wycheproof/mldsa_{bits}_verify_test.json")
    assert doc["algorithm"] == f"ML-DSA-{bits}"
    n = 0
    for group in doc["testGroups"]:
        assert group["type"] == "MlDsaVerify"
        pk = bytes.fromhex(group["publicKey"])
        for t in group["tests"]:
            assert set(t) <= {"tcId", "comment", "flags", "msg", "ctx", "sig", "result"}, t["tcId"]
            assert t["result"] in ("valid", "invalid"), t["tcId"]
            ctx = bytes.fromhex(t.get("ctx", ""))
            expected = t["result"] == "valid" and ctx == b""
            got = verdict(bits, bytes.fromhex(t["sig"]), bytes.fromhex(t["msg"]), pk)
            assert got == expected, f"tcId {t['tcId']}: {t['comment']}"
            n += 1
    assert n == doc["numberOfTests"]


@pytest.mark.smoke
def test_known_answers_verify_through_the_module():
    """Signatures of another FIPS 204 implementation (hedged and deterministic, empty context) verify; a changed
    message does not."""
    cases = load("oracle_extpure_emptyctx.json")["cases"] + load("pqclean_nistkat.json")["cases"]
    for c in cases:
        bits = c["set"][-2:]
        assert c["context"] == ""
        sig, msg, pk = (bytes.fromhex(c[k]) for k in ("signature", "message", "pk"))
        assert len(bytes.fromhex(c["sk"])) == size(bits, "SECRETKEYBYTES")
        assert op(bits, "verify")(sig, msg, pk) is True
        assert op(bits, "verify")(sig, msg + b"\0", pk) is False


# ---- the family's rules ---------------------------------------------------------------------------------------


@pytest.mark.parametrize("bits", SETS)
def test_sizes_and_lengths(bits, keys):
    pk, sk = keys(f"mldsa{bits}")
    sig = op(bits, "sign")(b"", sk)
    assert len(sig) == size(bits, "BYTES")
    assert op(bits, "verify")(sig, b"", pk) is True
    assert op(bits, "verify")(sig, b"x", pk) is False
    for bad in (sig[:-1], sig + b"\0", sig + bytes(100), b""):
        assert op(bits, "verify")(bad, b"", pk) is False
    # Other sets' key and signature sizes are refused.
    for other in SETS:
        if other == bits:
            continue
        opk, osk = keys(f"mldsa{other}")
        with pytest.raises(ValueError, match="^invalid secret key length$"):
            op(bits, "sign")(b"m", osk)
        with pytest.raises(ValueError, match="^invalid public key length$"):
            op(bits, "verify")(sig, b"", opk)
        assert op(bits, "verify")(op(other, "sign")(b"", osk), b"", pk) is False
    with pytest.raises(ValueError, match="^invalid public key length$"):
        op(bits, "verify")(sig, b"", pk[:-1])


@pytest.mark.parametrize("bits", SETS)
def test_any_secret_key_of_the_right_length_signs(bits):
    n = size(bits, "SECRETKEYBYTES")
    for sk in (bytes(n), b"\xff" * n, os.urandom(n)):
        sig = op(bits, "sign")(b"garbage key", sk)
        assert type(sig) is bytes and len(sig) == size(bits, "BYTES")


@pytest.mark.parametrize("bits", SETS)
def test_any_public_key_of_the_right_length_is_an_answer(bits, keys):
    pk, sk = keys(f"mldsa{bits}")
    sig = op(bits, "sign")(b"m", sk)
    n = size(bits, "PUBLICKEYBYTES")
    for other in (bytes(n), b"\xff" * n, os.urandom(n), pk[:32] + os.urandom(n - 32)):
        assert op(bits, "verify")(sig, b"m", other) is False


@pytest.mark.parametrize("bits", SETS)
def test_hedged_signatures_differ_and_verify(bits, keys):
    pk, sk = keys(f"mldsa{bits}")
    a, b = op(bits, "sign")(b"same", sk), op(bits, "sign")(b"same", sk)
    assert a != b
    assert op(bits, "verify")(a, b"same", pk) and op(bits, "verify")(b, b"same", pk)


# ---- cross-checks with cryptography (OpenSSL) -----------------------------------------------------------------

MESSAGES = [b"", b"a", bytes(range(256)), os.urandom(3000)]


def crypto_classes(bits: str):
    return getattr(crypto_mldsa, f"MLDSA{bits}PrivateKey"), getattr(crypto_mldsa, f"MLDSA{bits}PublicKey")


def crypto_verifies(bits: str, sig: bytes, msg: bytes, pk: bytes, ctx: bytes | None = None) -> bool:
    try:
        crypto_classes(bits)[1].from_public_bytes(pk).verify(sig, msg, ctx)
        return True
    except InvalidSignature:
        return False


@needs_crypto
@pytest.mark.parametrize("bits", SETS)
def test_their_signatures_verify_under_ours(bits):
    priv_cls, _ = crypto_classes(bits)
    key = priv_cls.generate()
    pk = key.public_key().public_bytes_raw()
    for msg in MESSAGES:
        sig = key.sign(msg)
        assert op(bits, "verify")(sig, msg, pk) is True
        assert op(bits, "verify")(sig, msg + b"!", pk) is False
        # With a non-empty context their signature is not one of ours.
        with_ctx = key.sign(msg, b"ctx")
        assert op(bits, "verify")(with_ctx, msg, pk) is False


@needs_crypto
@pytest.mark.parametrize("bits", SETS)
def test_our_signatures_verify_under_theirs(bits):
    pk, sk = op(bits, "keypair")()
    for msg in MESSAGES:
        sig = op(bits, "sign")(msg, sk)
        assert crypto_verifies(bits, sig, msg, pk)
        assert not crypto_verifies(bits, sig, msg + b"!", pk)
        assert not crypto_verifies(bits, sig, msg, pk, b"c")  # we sign under the empty context


def seed_tool() -> Path:
    """The test helper that runs ML-DSA.KeyGen_internal from a given seed (built with -DKV_TESTS=ON): named by
    KV_MLDSA_SEED_TOOL, else next to the module under test, else in the C++ test build of `make test`."""
    root = Path(__file__).resolve().parents[2]
    candidates = [Path(os.environ["KV_MLDSA_SEED_TOOL"])] if "KV_MLDSA_SEED_TOOL" in os.environ else []
    candidates += [Path(kelvarin.__file__).resolve().parent / "mldsa_seed_tool", root / "build-test" / "mldsa_seed_tool"]
    for tool in candidates:
        if tool.is_file():
            return tool
    pytest.skip("mldsa_seed_tool not built (configure with -DKV_TESTS=ON); looked in " +
                ", ".join(map(str, candidates)))


@needs_crypto
def test_key_generation_from_the_same_seed_matches():
    """ML-DSA.KeyGen_internal from one seed gives their public key; our secret key then signs for their key and
    their key signs for ours."""
    seeds = [bytes(32), b"\xff" * 32] + [os.urandom(32) for _ in range(4 if SANITIZED else 10)]
    jobs = [(bits, seed) for bits in SETS for seed in seeds]
    lines = "".join(f"keygen {bits} {seed.hex()}\n" for bits, seed in jobs)
    out = subprocess.run([str(seed_tool())], input=lines, capture_output=True, text=True, check=True).stdout
    answers = out.split("\n")
    for (bits, seed), answer in zip(jobs, answers):
        pk_hex, sk_hex = answer.split()
        pk, sk = bytes.fromhex(pk_hex), bytes.fromhex(sk_hex)
        priv_cls, _ = crypto_classes(bits)
        theirs = priv_cls.from_seed_bytes(seed)
        assert theirs.public_key().public_bytes_raw() == pk, f"ML-DSA-{bits} seed {seed.hex()}"
        msg = b"same seed " + seed
        assert crypto_verifies(bits, op(bits, "sign")(msg, sk), msg, pk)
        assert op(bits, "verify")(theirs.sign(msg), msg, pk) is True
