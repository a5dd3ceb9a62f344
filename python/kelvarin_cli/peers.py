"""What the bench knows about each family beyond the module: its security level, and the
independent implementations (peers) installed beside kelvarin that offer the same scheme.

This file is the one place that maps families to peers. A family the module adds and this
table does not know is still measured, under "level not recorded" and without peers.

A peer offers the three operations with its keys held the way a caller of that library holds
them (loaded objects), and converts public keys from and to our byte layout so that its
signatures and ours can be checked against each other.
"""

from __future__ import annotations

import importlib
from dataclasses import dataclass
from typing import Any, Callable


# ---------------------------------------------------------------- security levels


@dataclass(frozen=True)
class Level:
    order: int  # groups are shown weakest first
    title: str


BELOW_1 = Level(0, "~112-bit (below level 1)")
LEVEL_1_2 = Level(1, "level 1-2 (~128-bit)")
LEVEL_3 = Level(3, "level 3 (~192-bit)")
LEVEL_5 = Level(5, "level 5 (~256-bit)")
UNKNOWN = Level(9, "level not recorded")


# ---------------------------------------------------------------- peers


class Unavailable(Exception):
    """The installed release of a peer library does not offer this scheme."""


@dataclass(frozen=True)
class Peer:
    library: str  # the distribution's name, as pip knows it
    scheme: str  # what the library calls the scheme, for the output
    keypair: Callable[[], tuple[Any, Any]]  # (public key, private key) as the library holds them
    sign: Callable[[bytes, Any], bytes]  # (message, private key) -> signature
    verify: Callable[[bytes, bytes, Any], bool]  # (signature, message, public key) -> verdict
    public_from_ours: Callable[[bytes], Any]  # our public key bytes -> the library's public key
    public_to_ours: Callable[[Any], bytes]  # the library's public key -> our public key bytes


@dataclass(frozen=True)
class PeerSpec:
    """A peer not yet loaded: `make` imports the library and builds the Peer, raising ImportError
    when the library is missing and Unavailable when its release lacks the scheme."""

    library: str
    make: Callable[[], Peer]


def _raises_to_false(check: Callable[[], object], *invalid: type[BaseException]) -> bool:
    try:
        return check() is not False
    except invalid:
        return False


# cryptography (pyca), over OpenSSL


def _crypto_invalid() -> type[BaseException]:
    from cryptography.exceptions import InvalidSignature

    return InvalidSignature


def _cryptography_ed25519() -> Peer:
    from cryptography.hazmat.primitives.asymmetric import ed25519

    invalid = _crypto_invalid()

    def keypair():
        sk = ed25519.Ed25519PrivateKey.generate()
        return sk.public_key(), sk

    return Peer("cryptography", "Ed25519", keypair, lambda m, sk: sk.sign(m),
                lambda sig, m, pk: _raises_to_false(lambda: pk.verify(sig, m), invalid),
                ed25519.Ed25519PublicKey.from_public_bytes, lambda pk: pk.public_bytes_raw())


def _cryptography_rsa(bits: int, e: int) -> Callable[[], Peer]:
    def make() -> Peer:
        from cryptography.hazmat.primitives import hashes
        from cryptography.hazmat.primitives.asymmetric import padding, rsa

        invalid = _crypto_invalid()
        pss = padding.PSS(mgf=padding.MGF1(hashes.SHA256()), salt_length=32)

        def keypair():
            sk = rsa.generate_private_key(public_exponent=e, key_size=bits)
            return sk.public_key(), sk

        # Our public key is the modulus alone, big-endian in bits/8 bytes; e follows from the family.
        def to_ours(pk) -> bytes:
            numbers = pk.public_numbers()
            if numbers.e != e or numbers.n.bit_length() != bits:
                raise ValueError(f"not an RSA-{bits} key with e = {e}")
            return numbers.n.to_bytes(bits // 8, "big")

        return Peer("cryptography", f"RSA-{bits} PSS (SHA-256, MGF1-SHA-256, salt 32), e = {e}", keypair,
                    lambda m, sk: sk.sign(m, pss, hashes.SHA256()),
                    lambda sig, m, pk: _raises_to_false(lambda: pk.verify(sig, m, pss, hashes.SHA256()), invalid),
                    lambda raw: rsa.RSAPublicNumbers(e, int.from_bytes(raw, "big")).public_key(), to_ours)

    return make


def _cryptography_mldsa(k: int) -> Callable[[], Peer]:
    def make() -> Peer:
        import cryptography  # noqa: F401  (ImportError: not installed)

        try:
            mldsa = importlib.import_module("cryptography.hazmat.primitives.asymmetric.mldsa")
        except ImportError:
            raise Unavailable("this release has no ML-DSA") from None
        private, public = getattr(mldsa, f"MLDSA{k}PrivateKey", None), getattr(mldsa, f"MLDSA{k}PublicKey", None)
        if private is None or public is None:
            raise Unavailable(f"this release has no ML-DSA-{k}")
        invalid = _crypto_invalid()

        def keypair():
            sk = private.generate()
            return sk.public_key(), sk

        return Peer("cryptography", f"ML-DSA-{k}", keypair, lambda m, sk: sk.sign(m),
                    lambda sig, m, pk: _raises_to_false(lambda: pk.verify(sig, m), invalid),
                    public.from_public_bytes, lambda pk: pk.public_bytes_raw())

    return make


# PyNaCl, over libsodium


def _pynacl_ed25519() -> Peer:
    import nacl.exceptions
    import nacl.signing

    def keypair():
        sk = nacl.signing.SigningKey.generate()
        return sk.verify_key, sk

    return Peer("PyNaCl", "Ed25519 (crypto_sign)", keypair, lambda m, sk: sk.sign(m).signature,
                lambda sig, m, pk: _raises_to_false(lambda: pk.verify(m, sig), nacl.exceptions.BadSignatureError),
                nacl.signing.VerifyKey, bytes)


# pqcrypto. Its 0.x releases build the reference implementations with cffi (generate_keypair,
# verify returns a bool) and carry Falcon; from 1.0 on the module is compiled from Rust (keygen,
# verify returns None or raises) and carries no Falcon. Keys are raw bytes in our layout.


def _pqcrypto(scheme: str, label: str, absent: str) -> Callable[[], Peer]:
    def make() -> Peer:
        import pqcrypto  # noqa: F401  (ImportError: not installed)

        try:
            mod = importlib.import_module(f"pqcrypto.sign.{scheme}")
        except ImportError:
            raise Unavailable(absent) from None
        keygen = getattr(mod, "keygen", None) or getattr(mod, "generate_keypair")
        invalid = getattr(importlib.import_module("pqcrypto"), "InvalidSignatureError", None)
        errors = (invalid,) if invalid is not None else ()
        return Peer("pqcrypto", label, keygen, lambda m, sk: bytes(mod.sign(sk, m)),
                    lambda sig, m, pk: _raises_to_false(lambda: mod.verify(pk, m, sig), *errors),
                    bytes, bytes)

    return make


# ---------------------------------------------------------------- the table


@dataclass(frozen=True)
class Profile:
    name: str  # the scheme as people write it
    level: Level
    strength: str  # short, for labels: the NIST level, or the classical bits for pre-quantum schemes
    peers: tuple[PeerSpec, ...] = ()
    by_message_size: bool = False  # drawn in the plot's message-size panel (one family per scheme)


def _crypto(make: Callable[[], Peer]) -> PeerSpec:
    return PeerSpec("cryptography", make)


def _falcon(n: int) -> PeerSpec:
    return PeerSpec("pqcrypto", _pqcrypto(f"falcon_padded_{n}", f"Falcon-{n} (padded)",
                                          "this release has no Falcon (its 0.x releases have it)"))


def _mldsa(k: int) -> tuple[PeerSpec, PeerSpec]:
    return (_crypto(_cryptography_mldsa(k)),
            PeerSpec("pqcrypto", _pqcrypto(f"ml_dsa_{k}", f"ML-DSA-{k}", "this release has no ML-DSA")))


def _rsa(bits: int, e: int, level: Level, strength: str, by_size: bool = False) -> Profile:
    return Profile(f"RSA-{bits} PSS, e = {e}", level, strength, (_crypto(_cryptography_rsa(bits, e)),), by_size)


PRE_QUANTUM_112, PRE_QUANTUM_128 = "112-bit, pre-quantum", "128-bit, pre-quantum"

PROFILES: dict[str, Profile] = {
    "ed25519": Profile("Ed25519", LEVEL_1_2, PRE_QUANTUM_128,
                       (_crypto(_cryptography_ed25519), PeerSpec("PyNaCl", _pynacl_ed25519)), True),
    "falcon512": Profile("Falcon-512", LEVEL_1_2, "L1", (_falcon(512),), True),
    "falcon1024": Profile("Falcon-1024", LEVEL_5, "L5", (_falcon(1024),)),
    "hawk512": Profile("HAWK-512", LEVEL_1_2, "L1", (), True),
    "hawk1024": Profile("HAWK-1024", LEVEL_5, "L5"),
    "mldsa44": Profile("ML-DSA-44", LEVEL_1_2, "L2", _mldsa(44), True),
    "mldsa65": Profile("ML-DSA-65", LEVEL_3, "L3", _mldsa(65)),
    "mldsa87": Profile("ML-DSA-87", LEVEL_5, "L5", _mldsa(87)),
    "rsa2048pss": _rsa(2048, 65537, BELOW_1, PRE_QUANTUM_112, True),
    "rsa3072pss": _rsa(3072, 65537, LEVEL_1_2, PRE_QUANTUM_128),
    "rsa2048e3pss": _rsa(2048, 3, BELOW_1, PRE_QUANTUM_112),
    "rsa3072e3pss": _rsa(3072, 3, LEVEL_1_2, PRE_QUANTUM_128),
}

# Every peer library, in the order the outputs list them: its top-level module, what installs it.
LIBRARIES = {"cryptography": ("cryptography", "pip install cryptography"), "PyNaCl": ("nacl", "pip install pynacl"),
             "pqcrypto": ("pqcrypto", "pip install pqcrypto")}


def profile(prefix: str) -> Profile:
    return PROFILES.get(prefix, Profile(prefix, UNKNOWN, "level ?"))


@dataclass
class Found:
    """The peers that loaded for the families asked, and one note per library or scheme skipped."""

    peers: dict[str, list[Peer]]  # family prefix -> peers, in table order
    skipped: list[dict[str, Any]]  # {"library", "families", "reason"}


def _why_missing(library: str, exc: ImportError) -> str:
    import importlib.util

    module, install = LIBRARIES.get(library, (library, f"pip install {library}"))
    try:
        present = importlib.util.find_spec(module) is not None
    except (ImportError, ValueError):
        present = False
    return f"does not load: {exc}" if present else f"not installed ({install})"


def find(prefixes: list[str], message: bytes = b"peer self-check") -> Found:
    """Load every peer of these families. A peer is kept only when a fresh key pair of it signs
    and verifies; a missing library is noted once, a scheme that fails once per scheme."""
    peers: dict[str, list[Peer]] = {p: [] for p in prefixes}
    missing: dict[str, str] = {}  # library -> reason, when it does not import at all
    failing: dict[tuple[str, str], list[str]] = {}  # (library, reason) -> families
    for prefix in prefixes:
        for spec in profile(prefix).peers:
            if spec.library in missing:
                continue
            try:
                peer = spec.make()
                pk, sk = peer.keypair()
                if not peer.verify(peer.sign(message, sk), message, pk):
                    raise Unavailable("its own signature does not verify")
            except ImportError as exc:
                missing[spec.library] = _why_missing(spec.library, exc)
                continue
            except Unavailable as exc:
                failing.setdefault((spec.library, str(exc)), []).append(prefix)
                continue
            except Exception as exc:  # a peer that loads but fails is reported, never fatal
                failing.setdefault((spec.library, f"fails: {type(exc).__name__}: {exc}"), []).append(prefix)
                continue
            peers[prefix].append(peer)
    skipped = [{"library": lib, "families": [p for p in prefixes if any(s.library == lib for s in profile(p).peers)],
                "reason": reason} for lib, reason in missing.items()]
    skipped += [{"library": lib, "families": fams, "reason": reason} for (lib, reason), fams in failing.items()]
    return Found(peers, skipped)
