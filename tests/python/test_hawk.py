"""HAWK-512 and HAWK-1024 through the module: the reference's vectors (valid,
malformed, secret-key interoperability, deterministic signatures verified, KAT
signed messages) and the edge cases of the two families' surface."""

import json
import pathlib

import pytest

import kelvarin

VEC = pathlib.Path(__file__).resolve().parents[1] / "vectors" / "hawk"
# logn -> (family prefix, public key, secret key, signature, salt)
SETS = {9: ("hawk512", 1024, 184, 555, 24), 10: ("hawk1024", 2440, 360, 1221, 40)}

# Malformed cases whose module verdict differs from the suite's "invalid", by
# reason: the verification reads only the first 555 / 1221 bytes of a longer
# signature (the suite's reference call was given the extended length), and a
# truncated public key is refused by the length test with ValueError.
ACCEPTED_BY_DESIGN = {
    "extended_1_zero": "one 0x00 byte appended: the first 555/1221 bytes are the valid signature",
    "extended_1_nonzero": "one 0xa5 byte appended: the first 555/1221 bytes are the valid signature",
}
VALUE_ERROR_BY_DESIGN = {"pk_truncated_1": "public key one byte short: invalid public key length"}
INVALID_REASONS = {
    "salt_bitflip_first", "salt_bitflip_last", "s1_signbit_flip", "s1_lowbits_flip", "s1_unary_flip",
    "s1_last_byte_unused_bit", "padding_first_byte_nonzero", "padding_last_byte_nonzero", "truncated_1",
    "extended_1_zero", "extended_1_nonzero", "wrong_message_bitflip", "wrong_message_extra_byte",
    "wrong_message_empty", "wrong_pk_other_key", "pk_q00_signbit_flip", "pk_q00_lowbits_flip", "pk_q01_flip",
    "pk_padding_nonzero", "pk_truncated_1", "sig_all_zero", "symbreak_violated", "s1_coeff_out_of_range",
    "s1_coeff_max_decodable",
}


def ops(logn):
    p = SETS[logn][0]
    return getattr(kelvarin, f"{p}_keypair"), getattr(kelvarin, f"{p}_sign"), getattr(kelvarin, f"{p}_verify")


def load(name):
    with open(VEC / name) as fh:
        return json.load(fh)


@pytest.fixture(scope="module")
def vectors():
    return {logn: load(f"{SETS[logn][0]}.json") for logn in SETS}


@pytest.fixture(scope="module")
def fresh_keys():
    return {logn: ops(logn)[0]() for logn in SETS}


def read_kat(path):
    entries, cur = [], None
    with open(path) as fh:
        lines = fh.read().splitlines()
    for line in lines:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        key, _, val = line.partition(" = ")
        if key == "count":
            cur = {"count": int(val)}
            entries.append(cur)
        elif key in ("mlen", "smlen"):
            cur[key] = int(val)
        elif key in ("seed", "msg", "pk", "sk", "sm"):
            cur[key] = bytes.fromhex(val)
        else:
            raise AssertionError(f"unknown KAT field {key}")
    return entries


# ------------------------------------------------------------------ vector files

@pytest.mark.parametrize("logn", SETS)
def test_vector_file_shape(logn, vectors):
    v = vectors[logn]
    _, pk, sk, sig, salt = SETS[logn]
    assert v["logn"] == logn
    assert v["sizes"] == {"pk": pk, "sk": sk, "sig": sig, "salt": salt, "kgseed": salt, "hpub": 32 if logn == 9 else 64}
    assert set(v) == {"parameter_set", "logn", "sizes", "generator", "rng", "valid", "invalid", "sk_interop"}
    assert (len(v["valid"]), len(v["invalid"]), len(v["sk_interop"])) == (10, 24, 3)


@pytest.mark.parametrize("logn", SETS)
def test_valid_signatures(logn, vectors):
    verify = ops(logn)[2]
    _, _, _, sig_len, salt = SETS[logn]
    for c in vectors[logn]["valid"]:
        pk, msg, sig = (bytes.fromhex(c[k]) for k in ("pk", "msg", "sig"))
        assert c["reference_verify"] is True
        assert len(sig) == sig_len == salt + c["s1_encoded_len"] + c["padding_len"]
        assert sig.endswith(bytes(c["padding_len"]))
        assert verify(sig, msg, pk) is True, c["tcId"]
        assert verify(bytearray(sig), memoryview(msg), bytearray(pk)) is True
        assert verify(sig, msg + b"\0", pk) is False
        # Extra bytes after the signature are not read; a non-zero padding byte fails.
        assert verify(sig + b"\xa5" * 3, msg, pk) is True
        if c["padding_len"]:
            assert verify(sig[:-1] + b"\x01", msg, pk) is False
            first_pad = sig_len - c["padding_len"]
            assert verify(sig[:first_pad] + b"\x80" + sig[first_pad + 1:], msg, pk) is False
        assert verify(sig[:-1], msg, pk) is False
        assert verify(b"", msg, pk) is False


@pytest.mark.parametrize("logn", SETS)
def test_invalid_signatures(logn, vectors):
    verify = ops(logn)[2]
    pk_len = SETS[logn][1]
    seen = set()
    for c in vectors[logn]["invalid"]:
        reason = c["reason"]
        assert reason in INVALID_REASONS, f"case kind not handled: {reason}"
        seen.add(reason)
        assert c["expected"] == "invalid" and c["reference_verify"] is False
        pk, msg, sig = (bytes.fromhex(c[k]) for k in ("pk", "msg", "sig"))
        assert len(sig) == c["sig_len"]
        if reason in VALUE_ERROR_BY_DESIGN:
            assert len(pk) != pk_len
            with pytest.raises(ValueError, match="^invalid public key length$"):
                verify(sig, msg, pk)
            continue
        assert verify(sig, msg, pk) is (reason in ACCEPTED_BY_DESIGN), (c["tcId"], reason)
        if reason in ACCEPTED_BY_DESIGN:
            assert c["reference_verify_first_siglen_bytes"] is True
    assert seen == INVALID_REASONS


@pytest.mark.parametrize("logn", SETS)
def test_secret_key_interoperability(logn, vectors):
    _, sign, verify = ops(logn)
    for c in vectors[logn]["sk_interop"]:
        sk, pk, msg, ref = (bytes.fromhex(c[k]) for k in ("sk", "pk", "msg", "reference_sig"))
        assert len(msg) == c["msg_len"]
        assert verify(ref, msg, pk) is True
        a, b = sign(msg, sk), sign(msg, sk)
        assert a != b and len(a) == len(b) == SETS[logn][3]
        assert verify(a, msg, pk) is True and verify(b, msg, pk) is True
        assert verify(a, msg + b"x", pk) is False


@pytest.mark.parametrize("logn", SETS)
def test_deterministic_reference_signatures_verify(logn):
    verify = ops(logn)[2]
    data = load(f"{SETS[logn][0]}_sign_det.json")
    assert len(data["tests"]) == 8
    for c in data["tests"]:
        pk, msg, sig = (bytes.fromhex(c[k]) for k in ("pk", "msg", "sig"))
        assert c["reference_verify"] is True
        assert verify(sig, msg, pk) is True, c["tcId"]


@pytest.mark.smoke
@pytest.mark.parametrize("logn", SETS)
def test_kat_signed_messages(logn):
    prefix, pk_len, sk_len, sig_len, _ = SETS[logn]
    _, _, verify = ops(logn)
    kat = read_kat(VEC / ("PQCsignKAT_184.rsp" if logn == 9 else "PQCsignKAT_360.rsp"))
    assert [e["count"] for e in kat] == list(range(100))
    for e in kat:
        assert len(e["pk"]) == pk_len and len(e["sk"]) == sk_len
        assert e["mlen"] == len(e["msg"]) == 33 * (e["count"] + 1)
        assert e["smlen"] == len(e["sm"]) == e["mlen"] + sig_len
        msg, sig = e["sm"][:e["mlen"]], e["sm"][e["mlen"]:]
        assert msg == e["msg"]
        assert verify(sig, msg, e["pk"]) is True, e["count"]
        assert verify(sig, msg[:-1], e["pk"]) is False


# ------------------------------------------------------------------ the surface

@pytest.mark.parametrize("logn", SETS)
def test_keypair_sign_verify_fresh_keys(logn, fresh_keys):
    keypair, sign, verify = ops(logn)
    _, pk_len, sk_len, sig_len, _ = SETS[logn]
    pk, sk = fresh_keys[logn]
    assert (type(pk), type(sk), len(pk), len(sk)) == (bytes, bytes, pk_len, sk_len)
    assert keypair() != (pk, sk)
    for msg in (b"", b"\0", b"abc", bytes(range(256)) * 40):
        sig = sign(msg, sk)
        assert len(sig) == sig_len
        assert verify(sig, msg, pk) is True
        assert verify(sig, msg + b"!", pk) is False
    s1, s2 = sign(b"same", sk), sign(b"same", sk)
    assert s1 != s2 and verify(s1, b"same", pk) and verify(s2, b"same", pk)


@pytest.mark.parametrize("logn", SETS)
def test_key_length_errors(logn, vectors):
    _, sign, verify = ops(logn)
    _, pk_len, sk_len, _, _ = SETS[logn]
    c = vectors[logn]["valid"][0]
    pk, sk, sig = (bytes.fromhex(c[k]) for k in ("pk", "sk", "sig"))
    for bad in (sk[:-1], sk + b"\0", b""):
        with pytest.raises(ValueError, match="^invalid secret key length$"):
            sign(b"m", bad)
    for bad in (pk[:-1], pk + b"\0", b""):
        with pytest.raises(ValueError, match="^invalid public key length$"):
            verify(sig, b"m", bad)
    # A secret key where a public key belongs, and the other way round.
    with pytest.raises(ValueError, match="^invalid public key length$"):
        verify(sig, b"m", sk)
    with pytest.raises(ValueError, match="^invalid secret key length$"):
        sign(b"m", pk)
    with pytest.raises(TypeError):
        sign("text", sk)


def test_cross_family(vectors):
    v512, v1024 = vectors[9]["valid"][4], vectors[10]["valid"][4]
    pk512, msg512, sig512 = (bytes.fromhex(v512[k]) for k in ("pk", "msg", "sig"))
    pk1024, msg1024, sig1024 = (bytes.fromhex(v1024[k]) for k in ("pk", "msg", "sig"))
    # A HAWK-512 signature is shorter than 1221 bytes: False, not an exception.
    assert kelvarin.hawk1024_verify(sig512, msg512, pk1024) is False
    with pytest.raises(ValueError, match="^invalid public key length$"):
        kelvarin.hawk1024_verify(sig512, msg512, pk512)
    # A HAWK-1024 signature is read on its first 555 bytes by HAWK-512.
    assert kelvarin.hawk512_verify(sig1024, msg1024, pk512) is False
    with pytest.raises(ValueError, match="^invalid public key length$"):
        kelvarin.hawk512_verify(sig1024, msg1024, pk1024)
    sk512 = bytes.fromhex(v512["sk"])
    with pytest.raises(ValueError, match="^invalid secret key length$"):
        kelvarin.hawk1024_sign(b"m", sk512)
