"""RSA-PSS families (RSASSA-PSS of RFC 8017, SHA-256, MGF1-SHA-256, 32-byte salt): key layout,
Wycheproof and OpenSSL-made vectors, cross-checks with `cryptography` in both directions, and the
length and edge cases of the Python surface."""

from __future__ import annotations

import hashlib
import json
import math
import pathlib
import random

import pytest

import kelvarin
from conftest import CRYPTOGRAPHY_MISSING, keypair_of, needs_cryptography

if CRYPTOGRAPHY_MISSING is None:
    from cryptography.exceptions import InvalidSignature
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import padding, rsa

VECTORS = pathlib.Path(__file__).resolve().parents[1] / "vectors" / "rsa"

# prefix: (modulus bits B, public exponent e)
FAMILIES = {
    "rsa2048pss": (2048, 65537),
    "rsa3072pss": (3072, 65537),
    "rsa2048e3pss": (2048, 3),
    "rsa3072e3pss": (3072, 3),
}
PREFIX_OF = {v: k for k, v in FAMILIES.items()}


def op(prefix, name):
    return getattr(kelvarin, f"{prefix}_{name}")


def fields(sk: bytes) -> list[int]:
    """p, q, dP, dQ, qInv from a secret key in the module's layout."""
    f = len(sk) // 5
    return [int.from_bytes(sk[i * f:(i + 1) * f], "big") for i in range(5)]


def is_probable_prime(n: int) -> bool:
    """Miller-Rabin with 32 random bases."""
    if n < 4:
        return n in (2, 3)
    if n % 2 == 0:
        return False
    d, r = n - 1, 0
    while d % 2 == 0:
        d, r = d // 2, r + 1
    rnd = random.Random(n)
    for _ in range(32):
        x = pow(rnd.randrange(2, n - 1), d, n)
        if x in (1, n - 1):
            continue
        for _ in range(r - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def pss(salt_length, mgf_hash=None):
    return padding.PSS(mgf=padding.MGF1(mgf_hash or hashes.SHA256()), salt_length=salt_length)


def public_key_of(pk: bytes, e: int) -> rsa.RSAPublicKey:
    return rsa.RSAPublicNumbers(e, int.from_bytes(pk, "big")).public_key()


def private_key_of(sk: bytes, pk: bytes, e: int) -> rsa.RSAPrivateKey:
    p, q, dp, dq, iq = fields(sk)
    d = pow(e, -1, math.lcm(p - 1, q - 1))
    return rsa.RSAPrivateNumbers(p, q, d, dp, dq, iq,
                                 rsa.RSAPublicNumbers(e, int.from_bytes(pk, "big"))).private_key()


def mgf1_sha256(seed: bytes, length: int) -> bytes:
    out = b"".join(hashlib.sha256(seed + c.to_bytes(4, "big")).digest() for c in range((length + 31) // 32))
    return out[:length]


def pss_salt(sig: bytes, msg: bytes, pk: bytes, e: int) -> bytes:
    """Opens a signature with the public key and decodes EMSA-PSS (RFC 8017 9.1.2) for a B-bit
    modulus with a model written here; returns the 32-byte salt, or raises AssertionError."""
    n = int.from_bytes(pk, "big")
    em = pow(int.from_bytes(sig, "big"), e, n).to_bytes(len(pk), "big")
    assert em[-1] == 0xBC and em[0] & 0x80 == 0
    masked_db, h = em[:len(em) - 33], em[len(em) - 33:-1]
    db = bytes(a ^ b for a, b in zip(masked_db, mgf1_sha256(h, len(masked_db))))
    db = bytes([db[0] & 0x7F]) + db[1:]
    ps_len = len(em) - 32 - 32 - 2
    assert db[:ps_len] == bytes(ps_len) and db[ps_len] == 1
    salt = db[ps_len + 1:]
    assert hashlib.sha256(bytes(8) + hashlib.sha256(msg).digest() + salt).digest() == h
    return salt


@pytest.fixture(params=list(FAMILIES), scope="module")
def family(request):
    prefix = request.param
    bits, e = FAMILIES[prefix]
    pk, sk = keypair_of(prefix)
    return prefix, bits, e, pk, sk


# --- key generation and the key layout -----------------------------------------------------------

def test_generated_key_layout(family):
    prefix, bits, e, pk, sk = family
    assert (len(pk), len(sk)) == (bits // 8, 5 * bits // 16)
    n = int.from_bytes(pk, "big")
    p, q, dp, dq, iq = fields(sk)
    assert n.bit_length() == bits and pk[0] >= 0x80 and n % 2 == 1
    assert p * q == n
    assert p > q
    assert p.bit_length() == q.bit_length() == bits // 2
    assert is_probable_prime(p) and is_probable_prime(q)
    assert (e * dp) % (p - 1) == 1 and dp < p - 1
    assert (e * dq) % (q - 1) == 1 and dq < q - 1
    assert (q * iq) % p == 1 and iq < p
    if e == 3:
        assert p % 3 == 2 and q % 3 == 2


# --- signatures, cross-checked with cryptography --------------------------------------------------

@needs_cryptography
def test_our_signatures_verify_under_cryptography(family):
    prefix, bits, e, pk, sk = family
    public = public_key_of(pk, e)
    for msg in (b"", b"abc", bytes(range(256)) * 40):
        sig = op(prefix, "sign")(msg, sk)
        assert len(sig) == bits // 8
        public.verify(sig, msg, pss(32), hashes.SHA256())
        with pytest.raises(InvalidSignature):
            public.verify(sig, msg, pss(20), hashes.SHA256())


@needs_cryptography
def test_cryptography_signatures_verify_with_salt_32_only(family):
    prefix, bits, e, pk, sk = family
    private = private_key_of(sk, pk, e)
    verify = op(prefix, "verify")
    for msg in (b"", b"message from elsewhere"):
        assert verify(private.sign(msg, pss(32), hashes.SHA256()), msg, pk) is True
        assert verify(private.sign(msg, pss(32), hashes.SHA256()), msg + b"!", pk) is False
        for other in (20, 0, padding.PSS.MAX_LENGTH):
            assert verify(private.sign(msg, pss(other), hashes.SHA256()), msg, pk) is False
        assert verify(private.sign(msg, pss(32, hashes.SHA1()), hashes.SHA256()), msg, pk) is False


def test_encoding_and_fresh_salt(family):
    prefix, bits, e, pk, sk = family
    msg = b"two signatures of one message"
    s1, s2 = op(prefix, "sign")(msg, sk), op(prefix, "sign")(msg, sk)
    assert s1 != s2
    salts = {pss_salt(s, msg, pk, e) for s in (s1, s2)}
    assert len(salts) == 2 and all(len(s) == 32 for s in salts)
    assert all(op(prefix, "verify")(s, msg, pk) for s in (s1, s2))


@pytest.mark.parametrize("bits", [2048, 3072])
def test_key_of_the_other_exponent_does_not_sign(bits):
    # Key bytes carry no exponent, so a key of the other exponent family has the
    # right length; its result would verify under neither family's exponent
    # check, and signing refuses it.
    e3, e65537 = PREFIX_OF[(bits, 3)], PREFIX_OF[(bits, 65537)]
    for signer, owner in ((e65537, e3), (e3, e65537)):
        pk, sk = keypair_of(owner)
        with pytest.raises(RuntimeError, match=f"^{signer} signature failed$"):
            op(signer, "sign")(b"abc", sk)
        # The key still signs under its own family.
        assert op(owner, "verify")(op(owner, "sign")(b"abc", sk), b"abc", pk) is True


def test_signature_with_leading_zero_byte_keeps_length():
    prefix = "rsa2048pss"
    pk, sk = keypair_of(prefix)
    for i in range(5000):
        msg = i.to_bytes(4, "big")
        sig = op(prefix, "sign")(msg, sk)
        assert len(sig) == 256
        if sig[0] == 0:
            break
    else:
        pytest.fail("no signature with a leading zero byte in 5000 tries")
    assert op(prefix, "verify")(sig, msg, pk) is True
    if CRYPTOGRAPHY_MISSING is None:  # the cross-check part (Windows under wine: see needs_cryptography)
        public_key_of(pk, 65537).verify(sig, msg, pss(32), hashes.SHA256())
    assert op(prefix, "verify")(sig[1:], msg, pk) is False


# --- lengths and edge cases of the surface --------------------------------------------------------

def test_lengths_and_edge_cases(family):
    prefix, bits, e, pk, sk = family
    L = bits // 8
    sign, verify = op(prefix, "sign"), op(prefix, "verify")
    sig = sign(b"m", sk)
    for bad in (sig[:-1], sig + b"\0", b"\0" + sig, b"", sig[:L // 2]):
        assert verify(bad, b"m", pk) is False
    assert verify(bytearray(sig), memoryview(b"m"), bytearray(pk)) is True
    assert len(sign(memoryview(b"m"), bytearray(sk))) == L
    for bad_pk in (pk[:-1], pk + b"\0", b"", sk):
        with pytest.raises(ValueError, match="^invalid public key length$"):
            verify(sig, b"m", bad_pk)
    for bad_sk in (sk[:-1], sk + b"\0", b"", pk):
        with pytest.raises(ValueError, match="^invalid secret key length$"):
            sign(b"m", bad_sk)
    # A modulus whose first byte is zero verifies nothing.
    assert verify(sig, b"m", b"\0" + pk[1:]) is False
    # A signature not below n.
    assert verify(pk, b"m", pk) is False
    assert verify(b"\xff" * L, b"m", pk) is False
    with pytest.raises(TypeError):
        op(prefix, "keypair")(b"")
    with pytest.raises(TypeError):
        sign("m", sk)


@pytest.mark.parametrize("spoil", ["p even", "q even", "p zero", "all zero"])
def test_sign_fails_on_bad_factors(spoil):
    prefix = "rsa2048pss"
    sk = bytearray(keypair_of(prefix)[1])
    F = 128
    if spoil == "p even":
        sk[F - 1] &= 0xFE
    elif spoil == "q even":
        sk[2 * F - 1] &= 0xFE
    elif spoil == "p zero":
        sk[:F] = bytes(F)
    else:
        sk[:] = bytes(5 * F)
    with pytest.raises(RuntimeError, match="^rsa2048pss signature failed$"):
        kelvarin.rsa2048pss_sign(b"m", bytes(sk))


CRT_SPOILS = ["dp", "dq", "iq", "p < q", "p = q"]


@pytest.mark.parametrize("spoil", CRT_SPOILS)
def test_sign_refuses_a_corrupted_crt_key(family, spoil):
    """A key whose CRT fields do not belong together never yields a signature."""
    prefix, bits, e, pk, sk = family
    F = bits // 16
    f = [sk[i * F:(i + 1) * F] for i in range(5)]
    flip = lambda b: b[:-7] + bytes([b[-7] ^ 0x04]) + b[-6:]
    if spoil == "dp":
        f[2] = flip(f[2])
    elif spoil == "dq":
        f[3] = flip(f[3])
    elif spoil == "iq":
        f[4] = flip(f[4])
    elif spoil == "p < q":
        f[0], f[1] = f[1], f[0]
    else:
        f[1], f[3] = f[0], f[2]
    with pytest.raises(RuntimeError, match=f"^{prefix} signature failed$"):
        op(prefix, "sign")(b"m", b"".join(f))
    assert op(prefix, "verify")(op(prefix, "sign")(b"m", sk), b"m", pk)


# --- vectors --------------------------------------------------------------------------------------

def load(name):
    return json.loads((VECTORS / name).read_text())


def check_wycheproof_group(g, expected_params):
    """Checks that a Wycheproof group is of a kind handled here; returns (public key, family)."""
    assert g["type"] in ("RsassaPssVerify", "RsassaPssWithParametersVerify"), g["type"]
    assert (g["sha"], g["mgf"], g["mgfSha"], g["sLen"]) == expected_params
    e = int(g["publicKey"]["publicExponent"], 16)
    modulus = bytes.fromhex(g["publicKey"]["modulus"])
    if len(modulus) == g["keySize"] // 8 + 1:  # ASN.1 sign byte
        assert modulus[0] == 0
        modulus = modulus[1:]
    assert len(modulus) == g["keySize"] // 8
    return modulus, PREFIX_OF[(g["keySize"], e)]


WYCHEPROOF_FLAGS = {"Normal", "SpecialCaseHash", "ModifiedSignature", "WrongPrimitive"}


@pytest.mark.parametrize("name", [
    "wycheproof_rsa_pss_2048_sha256_mgf1_32_test.json",
    "wycheproof_rsa_pss_3072_sha256_mgf1_32_test.json",
    "wycheproof_rsa_pss_2048_sha256_mgf1_32_params_test.json",
    "wycheproof_rsa_pss_3072_sha256_mgf1_32_params_test.json",
])
def test_wycheproof_salt_32(name):
    data = load(name)
    count = 0
    for g in data["testGroups"]:
        pk, prefix = check_wycheproof_group(g, ("SHA-256", "MGF1", "SHA-256", 32))
        for t in g["tests"]:
            assert set(t["flags"]) <= WYCHEPROOF_FLAGS, t["tcId"]
            assert t["result"] in ("valid", "invalid"), t["tcId"]
            got = op(prefix, "verify")(bytes.fromhex(t["sig"]), bytes.fromhex(t["msg"]), pk)
            assert got is (t["result"] == "valid"), (t["tcId"], t["comment"])
            count += 1
    assert count == data["numberOfTests"] == 108


# Cases of the misc file that have our parameters (SHA-256, MGF1-SHA-256, salt 32) and are accepted.
# Every other group uses another hash, MGF hash or salt length: valid there, rejected here.
MISC_ACCEPTED = {76}


def test_wycheproof_misc_parameters():
    data = load("wycheproof_rsa_pss_misc_test.json")
    ours, count = set(), 0
    for g in data["testGroups"]:
        assert g["type"] == "RsassaPssVerify" and g["mgf"] == "MGF1"
        params = (g["sha"], g["mgfSha"], g["sLen"])
        g = dict(g, sha="SHA-256", mgfSha="SHA-256", sLen=32)  # parameters are judged below
        pk, prefix = check_wycheproof_group(g, ("SHA-256", "MGF1", "SHA-256", 32))
        for t in g["tests"]:
            assert set(t["flags"]) <= {"ParameterTest", "DistinctHash", "WeakHash", "Mgf1Sha1"}, t["tcId"]
            assert t["result"] == "valid", t["tcId"]
            if params == ("SHA-256", "SHA-256", 32):
                ours.add(t["tcId"])
            got = op(prefix, "verify")(bytes.fromhex(t["sig"]), bytes.fromhex(t["msg"]), pk)
            assert got is (t["tcId"] in MISC_ACCEPTED), (t["tcId"], params)
            count += 1
    assert ours == MISC_ACCEPTED and count == data["numberOfTests"] == 150


# Salt-0 file: its valid cases are rejected here. tcId 69 is marked invalid there ("s_len changed
# to 32") and is a correct salt-32 signature, so it is accepted.
MGF1_0_ACCEPTED = {69: "s_len changed to 32"}


def test_wycheproof_salt_0_as_negatives():
    data = load("wycheproof_rsa_pss_2048_sha256_mgf1_0_test.json")
    count = 0
    for g in data["testGroups"]:
        pk, prefix = check_wycheproof_group(g, ("SHA-256", "MGF1", "SHA-256", 0))
        for t in g["tests"]:
            assert set(t["flags"]) <= WYCHEPROOF_FLAGS, t["tcId"]
            assert t["result"] in ("valid", "invalid"), t["tcId"]
            if t["tcId"] in MGF1_0_ACCEPTED:
                assert t["comment"] == MGF1_0_ACCEPTED[t["tcId"]] and t["result"] == "invalid"
            got = op(prefix, "verify")(bytes.fromhex(t["sig"]), bytes.fromhex(t["msg"]), pk)
            assert got is (t["tcId"] in MGF1_0_ACCEPTED), (t["tcId"], t["comment"])
            count += 1
    assert count == data["numberOfTests"] == 103


OPENSSL_FLAGS = {"Valid", "WrongLength", "SignatureOutOfRange", "WrongSaltLength20", "WrongSaltLength0",
                 "WrongMgfHash", "ModifiedMessage", "ModifiedSignature", "EdgeCase"}


@pytest.mark.smoke
def test_openssl_generated_vectors():
    data = load("rsa_pss_openssl_generated.json")
    count = 0
    for g in data["groups"]:
        assert (g["sha"], g["mgfSha"], g["sLen"]) == ("SHA-256", "SHA-256", 32)
        prefix = PREFIX_OF[(g["keySize"], g["e"])]
        pk, sk = bytes.fromhex(g["publicKey_module_format"]), bytes.fromhex(g["secretKey_module_format"])
        assert fields(sk) == [int(g["secretKey_fields"][k], 16) for k in ("p", "q", "dp", "dq", "iq")]
        for t in g["tests"]:
            assert set(t["flags"]) <= OPENSSL_FLAGS, t["tcId"]
            got = op(prefix, "verify")(bytes.fromhex(t["sig"]), bytes.fromhex(t["msg"]), pk)
            assert got is (t["result"] == "valid"), (g["family"], t["tcId"], t["comment"])
            count += 1
        # The OpenSSL-made secret key, in our layout, signs for OpenSSL's public key.
        sig = op(prefix, "sign")(b"abc", sk)
        if CRYPTOGRAPHY_MISSING is None:  # the cross-check part (Windows under wine: see needs_cryptography)
            public = serialization.load_pem_private_key(g["privateKeyPem"].encode(), None).public_key()
            assert public.public_numbers().n == int.from_bytes(pk, "big")
            public.verify(sig, b"abc", pss(32), hashes.SHA256())
        assert op(prefix, "verify")(sig, b"abc", pk) is True
    for t in data["crossFamilyTests"]:
        assert t["flags"] == ["WrongExponent"], t["id"]
        prefix = PREFIX_OF[(t["keySize"], t["e"])]
        got = op(prefix, "verify")(bytes.fromhex(t["sig"]), bytes.fromhex(t["msg"]),
                                   bytes.fromhex(t["publicKey_module_format"]))
        assert got is (t["result"] == "valid"), t["id"]
        count += 1
    assert count == 54
