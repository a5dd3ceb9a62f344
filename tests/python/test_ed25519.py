"""Ed25519 family: RFC 8032 answers, the whole Wycheproof Ed25519 file, the
family's edge-case file and the speccheck cases, cross-checks against the
`cryptography` package in both directions, and the family's verification
and key-layout rules."""

import json
import os
from pathlib import Path

import pytest

import kelvarin
from conftest import CRYPTOGRAPHY_MISSING, needs_cryptography

if CRYPTOGRAPHY_MISSING is None:
    from cryptography.exceptions import InvalidSignature
    from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey, Ed25519PublicKey

VECTORS = Path(__file__).resolve().parents[1] / "vectors" / "ed25519"
SANITIZED = os.environ.get("KV_SANITIZED") == "1"
L = 2**252 + 27742317777372353535851937790883648493

pytestmark = pytest.mark.skipif(not hasattr(kelvarin, "ed25519_keypair"), reason="ed25519 not built")


def load(name: str):
    return json.loads((VECTORS / name).read_text())


def crypto_pub(seed: bytes) -> bytes:
    return Ed25519PrivateKey.from_private_bytes(seed).public_key().public_bytes_raw()


def crypto_verifies(sig: bytes, msg: bytes, pk: bytes) -> bool:
    try:
        Ed25519PublicKey.from_public_bytes(pk).verify(sig, msg)
        return True
    except InvalidSignature:
        return False


def verdict(sig: bytes, msg: bytes, pk: bytes) -> str:
    """The family's answer as a vector file spells it; a wrong public-key
    length is refused by the wrapper with ValueError, which counts as invalid."""
    if len(pk) != kelvarin.ED25519_PUBLICKEYBYTES:
        with pytest.raises(ValueError, match="^invalid public key length$"):
            kelvarin.ed25519_verify(sig, msg, pk)
        return "invalid"
    result = kelvarin.ed25519_verify(sig, msg, pk)
    assert result is True or result is False
    return "valid" if result else "invalid"


# ---- RFC 8032 ---------------------------------------------------------------

RFC8032 = load("rfc8032_ed25519.json")["vectors"]


@pytest.mark.smoke
@pytest.mark.parametrize("v", RFC8032, ids=[v["name"] for v in RFC8032])
def test_rfc8032(v):
    assert set(v) == {"name", "seed", "publicKey", "secretKey_module_format", "message", "messageLen",
                      "signature", "result"}, "unknown field in the RFC 8032 file"
    assert v["result"] == "valid"
    seed, pk, sk = (bytes.fromhex(v[k]) for k in ("seed", "publicKey", "secretKey_module_format"))
    msg, sig = bytes.fromhex(v["message"]), bytes.fromhex(v["signature"])
    assert len(msg) == v["messageLen"] and sk == seed + pk
    assert kelvarin.ed25519_sign(msg, sk) == sig
    assert kelvarin.ed25519_verify(sig, msg, pk) is True
    assert kelvarin.ed25519_verify(sig, msg + b"\x00", pk) is False


# ---- Wycheproof -------------------------------------------------------------

# Cases where the family's verdict differs from Wycheproof's on purpose
# (Wycheproof: invalid; the family: valid), with the rule behind each.
WYCHEPROOF_DIFFERENCES = {
    33: "only the first 64 bytes of a longer signature are read (66 bytes: 2 extra)",
    34: "only the first 64 bytes of a longer signature are read (96 bytes: the public key appended)",
    37: "only the first 64 bytes of a longer signature are read (65 bytes: a 0x00 appended)",
    63: "S is checked against 2^253 only, not against L (S + L, byte 63 = 0x1d)",
    85: "S is checked against 2^253 only, not against L (L <= S < 2^253, byte 63 = 0x10)",
}
WYCHEPROOF_FLAGS = {"Ktv", "TinkOverflow", "InvalidEncoding", "InvalidSignature", "Valid", "SignatureMalleability",
                    "SignatureWithGarbage", "CompressedSignature", "TruncatedSignature", "InvalidKtv"}


def test_wycheproof_whole_file():
    data = load("wycheproof_ed25519_test.json")
    assert data["algorithm"] == "EDDSA" and data["schema"] == "eddsa_verify_schema_v1.json"
    seen, differing = 0, set()
    for group in data["testGroups"]:
        assert group["type"] == "EddsaVerify", group["type"]
        key = group["publicKey"]
        assert (key["type"], key["curve"], key["keySize"]) == ("EDDSAPublicKey", "edwards25519", 255)
        pk = bytes.fromhex(key["pk"])
        for t in group["tests"]:
            seen += 1
            assert set(t["flags"]) <= WYCHEPROOF_FLAGS, f"tcId {t['tcId']}: unhandled flags {t['flags']}"
            assert t["result"] in ("valid", "invalid"), f"tcId {t['tcId']}: unhandled result {t['result']}"
            got = verdict(bytes.fromhex(t["sig"]), bytes.fromhex(t["msg"]), pk)
            if t["tcId"] in WYCHEPROOF_DIFFERENCES:
                assert t["result"] == "invalid" and got == "valid", f"tcId {t['tcId']}"
                differing.add(t["tcId"])
            else:
                assert got == t["result"], f"tcId {t['tcId']} ({t['comment']}): {got}, expected {t['result']}"
    assert seen == data["numberOfTests"] == 151
    assert differing == set(WYCHEPROOF_DIFFERENCES)


# ---- the family's edge cases and speccheck ----------------------------------

EDGE = load("ed25519_module_edge_cases.json")["cases"]


@pytest.mark.parametrize("case", EDGE, ids=[c["id"] for c in EDGE])
def test_module_edge_cases(case):
    assert case["expected_module"] in ("valid", "invalid"), f"unhandled verdict {case['expected_module']}"
    pk, msg, sig = (bytes.fromhex(case[k]) for k in ("publicKey", "msg", "sig"))
    assert verdict(sig, msg, pk) == case["expected_module"], case["note"]


def test_speccheck_cases():
    """The 12 cases of ed25519-speccheck. The family's verdict for each is the
    one recorded for the same case (same key, message and signature) in the
    edge-case file, which gives V V V V X X V X X X X V: small-order keys and
    R are not refused (0 to 2 pass), the equation is the cofactorless one
    (4, 5 fail), S is checked against 2^253 only (6 passes, 7 fails), R is
    compared as bytes with a canonical encoding (8, 9 fail: R has x = 0 with
    the sign bit set), a key with x = 0 and the sign bit set decodes (11
    passes; 10 fails the cofactorless equation)."""
    cases = load("speccheck/cases.json")
    assert len(cases) == 12
    by_content = {(c["publicKey"], c["msg"], c["sig"]): c for c in EDGE if c["id"].startswith("speccheck_")}
    verdicts = []
    for i, c in enumerate(cases):
        assert set(c) == {"message", "pub_key", "signature"}, f"case {i}: unhandled fields"
        ref = by_content[(c["pub_key"], c["message"], c["signature"])]
        assert ref["id"] == f"speccheck_{i}"
        got = verdict(bytes.fromhex(c["signature"]), bytes.fromhex(c["message"]), bytes.fromhex(c["pub_key"]))
        assert got == ref["expected_module"], f"speccheck case {i}"
        verdicts.append("V" if got == "valid" else "X")
    assert " ".join(verdicts) == "V V V V X X V X X X X V"


# ---- cross-checks against cryptography --------------------------------------

CROSS_ROUNDS = 8 if SANITIZED else 64


@needs_cryptography
def test_cross_check_with_cryptography_both_ways():
    for i in range(CROSS_ROUNDS):
        seed = os.urandom(32)
        msg = os.urandom(i * 13 % 300)
        theirs = Ed25519PrivateKey.from_private_bytes(seed)
        pk = theirs.public_key().public_bytes_raw()
        sk = seed + pk
        ours_sig = kelvarin.ed25519_sign(msg, sk)
        their_sig = theirs.sign(msg)
        assert ours_sig == their_sig
        assert crypto_verifies(ours_sig, msg, pk)
        assert kelvarin.ed25519_verify(their_sig, msg, pk) is True
        # Our own key pairs: cryptography derives the same public key from the seed.
        pk2, sk2 = kelvarin.ed25519_keypair()
        assert crypto_pub(sk2[:32]) == pk2
        sig2 = kelvarin.ed25519_sign(msg, sk2)
        assert crypto_verifies(sig2, msg, pk2)


def test_keypair_layout():
    pk, sk = kelvarin.ed25519_keypair()
    assert len(pk) == kelvarin.ED25519_PUBLICKEYBYTES == 32
    assert len(sk) == kelvarin.ED25519_SECRETKEYBYTES == 64
    assert sk[32:] == pk
    if CRYPTOGRAPHY_MISSING is None:  # the cross-check part (Windows under wine: see needs_cryptography)
        assert crypto_pub(sk[:32]) == pk
    pk2, sk2 = kelvarin.ed25519_keypair()
    assert pk2 != pk and sk2[:32] != sk[:32]


# ---- verification and signing rules -----------------------------------------

@pytest.fixture(scope="module")
def signed():
    pk, sk = kelvarin.ed25519_keypair()
    msg = b"kelvarin ed25519 rules"
    return pk, sk, msg, kelvarin.ed25519_sign(msg, sk)


def with_s(sig: bytes, s: int) -> bytes:
    return sig[:32] + s.to_bytes(32, "little")


def test_s_plus_l_below_2_253_stays_valid(signed):
    pk, _, msg, sig = signed
    s = int.from_bytes(sig[32:], "little")
    assert s + L < 2**253  # S < L, so S + L < 2L, below 2^253 unless S is within 2^126 of L
    malleated = with_s(sig, s + L)
    assert kelvarin.ed25519_verify(malleated, msg, pk) is True
    if CRYPTOGRAPHY_MISSING is None:  # the cross-check part (Windows under wine: see needs_cryptography)
        assert not crypto_verifies(malleated, msg, pk)  # a strict verifier refuses it
    # At or above 2^253, S is refused, whatever its value mod L.
    assert kelvarin.ed25519_verify(with_s(sig, s + 2**253), msg, pk) is False
    assert kelvarin.ed25519_verify(with_s(sig, (s + 8 * L) % 2**256), msg, pk) is False


@pytest.mark.parametrize("extra", [b"\x00", b"\xff" * 7, bytes(64), os.urandom(1000)], ids=len)
def test_trailing_bytes_are_ignored(signed, extra):
    pk, _, msg, sig = signed
    assert kelvarin.ed25519_verify(sig + extra, msg, pk) is True
    assert kelvarin.ed25519_verify(bytes([sig[0] ^ 1]) + sig[1:] + extra, msg, pk) is False


@pytest.mark.parametrize("n", [63, 62, 32, 1, 0])
def test_short_signatures_are_false(signed, n):
    pk, _, msg, sig = signed
    assert kelvarin.ed25519_verify(sig[:n], msg, pk) is False


def test_byte_63_at_or_above_32_is_refused(signed):
    pk, _, msg, sig = signed
    for top in (32, 64, 128, 255):
        assert kelvarin.ed25519_verify(sig[:63] + bytes([sig[63] | top]), msg, pk) is False


def test_public_key_not_on_curve_is_false(signed):
    _, _, msg, sig = signed
    not_a_point = (2).to_bytes(32, "little")  # y = 2 has no x on the curve
    assert kelvarin.ed25519_verify(sig, msg, not_a_point) is False


def test_deterministic_and_empty_message(signed):
    pk, sk, _, _ = signed
    a = kelvarin.ed25519_sign(b"", sk)
    assert len(a) == kelvarin.ED25519_BYTES and a == kelvarin.ed25519_sign(b"", sk)
    assert kelvarin.ed25519_verify(a, b"", pk) is True
    assert kelvarin.ed25519_verify(a, b"\x00", pk) is False


def test_secret_key_with_foreign_second_half(signed):
    pk, sk, msg, sig = signed
    other_pk, _ = kelvarin.ed25519_keypair()
    forged_sk = sk[:32] + other_pk
    s2 = kelvarin.ed25519_sign(msg, forged_sk)
    assert s2[:32] == sig[:32]  # R depends on the seed alone
    assert kelvarin.ed25519_verify(s2, msg, pk) is False


def test_buffer_kinds_and_lengths(signed):
    pk, sk, msg, sig = signed
    assert kelvarin.ed25519_sign(bytearray(msg), memoryview(sk)) == sig
    assert kelvarin.ed25519_verify(memoryview(sig), bytearray(msg), bytearray(pk)) is True
    for bad in (sk[:63], sk + b"\x00", b""):
        with pytest.raises(ValueError, match="^invalid secret key length$"):
            kelvarin.ed25519_sign(msg, bad)
    for bad in (pk[:31], pk + b"\x00", sk):
        with pytest.raises(ValueError, match="^invalid public key length$"):
            kelvarin.ed25519_verify(sig, msg, bad)
