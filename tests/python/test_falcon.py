"""Falcon-512 and Falcon-1024 through the module: the reference vectors (valid,
invalid, cross-set, the recomputed known-answer sets, sk interop) and the
edge cases of the signing interface."""

import json
import pathlib

import pytest

import kelvarin

VEC = pathlib.Path(__file__).resolve().parents[1] / "vectors" / "falcon"
SETS = {512: (897, 1281, 666, 0x09, 0x59, 0x39), 1024: (1793, 2305, 1280, 0x0A, 0x5A, 0x3A)}

# Cases where the module's answer is not a plain True/False verdict, by id:
# the 512 verifier wrapper checks the public key's length first, so a
# 1793-byte Falcon-1024 key raises ValueError instead of returning False.
CROSS_SET_VALUE_ERROR = {3: "Falcon-1024 public key (1793 bytes) given to falcon512_verify: wrong key length"}


def load(name):
    with open(VEC / name) as fh:
        return json.load(fh)


def ops(n):
    return (getattr(kelvarin, f"falcon{n}_keypair"), getattr(kelvarin, f"falcon{n}_sign"),
            getattr(kelvarin, f"falcon{n}_verify"))


@pytest.fixture(scope="module")
def vectors():
    return {n: load(f"falcon{n}-vectors.json") for n in SETS}


@pytest.fixture(scope="module")
def fresh_keys():
    return {n: ops(n)[0]() for n in SETS}


# ------------------------------------------------------------------ vector files

@pytest.mark.parametrize("n", SETS)
def test_vector_file_shape(n, vectors):
    v = vectors[n]
    pk_len, sk_len, sig_len, pk_h, sk_h, sig_h = SETS[n]
    assert set(v) == {"scheme", "oracle", "sizes", "headers", "rng_model", "valid", "invalid", "sk_interop",
                      "public_key_coefficients_example", "_keys", "_s2_example"}
    assert v["sizes"] == {"pk": pk_len, "sk": sk_len, "sig_padded": sig_len, "nonce": 40}
    assert v["headers"] == {"pk": pk_h, "sk": sk_h, "sig": sig_h}
    assert len(v["valid"]) == 10 and len(v["invalid"]) == 33


@pytest.mark.parametrize("n", SETS)
def test_valid_signatures_padded_and_unpadded(n, vectors):
    verify = ops(n)[2]
    for c in vectors[n]["valid"]:
        assert c["expected_padded"] == "accept" and c["expected_unpadded"] == "accept", c["id"]
        pk, msg, sig, sigu = (bytes.fromhex(c[k]) for k in ("pk", "msg", "sig", "sig_unpadded"))
        assert len(sig) == SETS[n][2] and sig.rstrip(b"\0") == sigu
        assert len(sigu) == 41 + c["compressed_len"]
        assert verify(sig, msg, pk) is True, c["id"]
        assert verify(sigu, msg, pk) is True, c["id"]
        # partial padding, an appended byte, a non-zero byte in the padding
        if len(sigu) < len(sig) - 1:
            assert verify(sigu + b"\0", msg, pk) is False, c["id"]
            assert verify(sig[:-1], msg, pk) is False, c["id"]
            assert verify(sig[:-1] + b"\1", msg, pk) is False, c["id"]
        assert verify(sig + b"\0", msg, pk) is False, c["id"]
        assert verify(sigu + b"\0" * (len(sig) - len(sigu) + 1), msg, pk) is False


@pytest.mark.parametrize("n", SETS)
def test_invalid_signatures(n, vectors):
    verify = ops(n)[2]
    for c in vectors[n]["invalid"]:
        assert set(c) <= {"id", "reason", "pk", "msg", "sig", "sig_len", "expected", "ref_verify", "note"}, c["id"]
        assert c["expected"] == "reject" and c["ref_verify"] == {"clean": "reject", "avx2": "reject"}, c["id"]
        pk, msg, sig = (bytes.fromhex(c[k]) for k in ("pk", "msg", "sig"))
        assert len(sig) == c["sig_len"] and len(pk) == SETS[n][0]
        assert verify(sig, msg, pk) is False, (c["id"], c["reason"])


def test_cross_set_cases():
    cases = load("cross-set-vectors.json")["cases"]
    assert len(cases) == 4
    for i, c in enumerate(cases):
        assert c["expected"] == "reject" and c["set"] in SETS, i
        verify = ops(c["set"])[2]
        pk, msg, sig = (bytes.fromhex(c[k]) for k in ("pk", "msg", "sig"))
        if i in CROSS_SET_VALUE_ERROR:
            assert len(pk) != SETS[c["set"]][0]
            with pytest.raises(ValueError, match="^invalid public key length$"):
                verify(sig, msg, pk)
        else:
            assert verify(sig, msg, pk) is False, c["reason"]


@pytest.mark.smoke
@pytest.mark.parametrize("n", SETS)
def test_known_answer_signatures_verify(n):
    kat = load(f"falcon{n}-kat100-padded.json")
    assert len(kat["entries"]) == 100
    verify = ops(n)[2]
    for e in kat["entries"]:
        assert e["ref_verify"] == "accept"
        pk, msg, sig, sigu = (bytes.fromhex(e[k]) for k in ("pk", "msg", "sig", "sig_unpadded"))
        assert len(msg) == e["mlen"]
        assert verify(sig, msg, pk) is True, e["count"]
        assert verify(sigu, msg, pk) is True, e["count"]


@pytest.mark.parametrize("n", SETS)
def test_sk_interop_our_signer_with_reference_keys(n, vectors):
    blk = vectors[n]["sk_interop"]
    _, sign, verify = ops(n)
    pk, sk = bytes.fromhex(blk["pk"]), bytes.fromhex(blk["sk"])
    for m in blk["msgs"]:
        msg = b"" if m == "-" else bytes.fromhex(m)
        sig = sign(msg, sk)
        assert len(sig) == SETS[n][2] and sig[0] == SETS[n][5]
        assert verify(sig, msg, pk) is True
        assert verify(sig.rstrip(b"\0"), msg, pk) is True


# ------------------------------------------------------------------ interface edge cases

@pytest.mark.parametrize("n", SETS)
def test_keypair_shapes_and_signatures(n, fresh_keys):
    pk_len, sk_len, sig_len, pk_h, sk_h, sig_h = SETS[n]
    _, sign, verify = ops(n)
    pk, sk = fresh_keys[n]
    assert (len(pk), len(sk), pk[0], sk[0]) == (pk_len, sk_len, pk_h, sk_h)
    assert getattr(kelvarin, f"FALCON{n}_BYTES") == sig_len
    s1, s2 = sign(b"same", sk), sign(b"same", sk)
    assert len(s1) == len(s2) == sig_len and s1[0] == s2[0] == sig_h
    assert s1[1:41] != s2[1:41]
    assert verify(s1, b"same", pk) and verify(s2, b"same", pk)
    assert verify(s1, b"other", pk) is False
    empty = sign(b"", sk)
    assert verify(empty, b"", pk) is True and verify(empty, b"\0", pk) is False


@pytest.mark.parametrize("n", SETS)
def test_secret_key_checks(n, fresh_keys):
    _, sign, _ = ops(n)
    pk, sk = fresh_keys[n]
    for bad in (sk[:-1], sk + b"\0", b"", pk):
        with pytest.raises(ValueError, match="^invalid secret key length$"):
            sign(b"m", bad)
    other = fresh_keys[1024 if n == 512 else 512][1]
    with pytest.raises(ValueError, match="^invalid secret key length$"):
        sign(b"m", other)
    for bad in (bytes([sk[0] ^ 1]) + sk[1:], bytes(len(sk))):
        with pytest.raises(RuntimeError, match=f"^falcon{n} signature failed$"):
            sign(b"m", bad)


@pytest.mark.parametrize("n", SETS)
def test_public_key_and_signature_checks(n, fresh_keys):
    pk_len, _, sig_len, pk_h, _, sig_h = SETS[n]
    _, sign, verify = ops(n)
    pk, sk = fresh_keys[n]
    sig = sign(b"msg", sk)
    for bad in (pk[:-1], pk + b"\0", b"", sk):
        with pytest.raises(ValueError, match="^invalid public key length$"):
            verify(sig, b"msg", bad)
    assert verify(sig, b"msg", bytes([pk_h ^ 0x80]) + pk[1:]) is False
    assert verify(sig, b"msg", bytes([0x5 << 4 | pk_h]) + pk[1:]) is False
    # first 14-bit value set to 12289 (= q) and to 16383
    for v in (12289, 16383):
        head = (v << 2).to_bytes(2, "big")
        forged = pk[:1] + head[:1] + bytes([head[1] | (pk[2] & 0x03)]) + pk[3:]
        assert verify(sig, b"msg", forged) is False
    for cut in (0, 1, 40, 41):
        assert verify(sig[:cut], b"msg", pk) is False
    for h in (sig_h ^ 0x03, 0x29, 0x00, sig_h | 0x80):
        assert verify(bytes([h]) + sig[1:], b"msg", pk) is False
    assert verify(bytearray(sig), memoryview(b"msg"), bytearray(pk)) is True


def test_cross_set_headers(fresh_keys):
    s512 = ops(512)[1](b"x", fresh_keys[512][1])
    s1024 = ops(1024)[1](b"x", fresh_keys[1024][1])
    assert ops(1024)[2](s512, b"x", fresh_keys[1024][0]) is False
    assert ops(1024)[2](b"\x3a" + s512[1:], b"x", fresh_keys[1024][0]) is False
    assert ops(512)[2](s1024, b"x", fresh_keys[512][0]) is False
