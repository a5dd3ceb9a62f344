"""Independent implementations to compare against (the `cryptography` package, over OpenSSL).

A peer offers the same three operations with its keys held as loaded objects, which is
how a caller of that library works; only the operations themselves are timed.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any, Callable


@dataclass(frozen=True)
class Peer:
    name: str
    keypair: Callable[[], tuple[Any, Any]]  # (public key object, private key object)
    sign: Callable[[bytes, Any], bytes]
    verify: Callable[[bytes, bytes, Any], bool]


def _verdict(check: Callable[[], None]) -> bool:
    """True when the peer's verify call returns, False when it raises InvalidSignature."""
    from cryptography.exceptions import InvalidSignature

    try:
        check()
        return True
    except InvalidSignature:
        return False


def _generated(generate: Callable[[], Any]) -> Callable[[], tuple[Any, Any]]:
    def keypair():
        sk = generate()
        return sk.public_key(), sk

    return keypair


def _ed25519() -> Peer | None:
    from cryptography.hazmat.primitives.asymmetric import ed25519

    return Peer("cryptography Ed25519", _generated(ed25519.Ed25519PrivateKey.generate),
                lambda m, sk: sk.sign(m), lambda sig, m, pk: _verdict(lambda: pk.verify(sig, m)))


def _rsa(bits: int, e: int) -> Peer | None:
    from cryptography.hazmat.primitives import hashes
    from cryptography.hazmat.primitives.asymmetric import padding, rsa

    pss = padding.PSS(mgf=padding.MGF1(hashes.SHA256()), salt_length=32)
    return Peer(f"cryptography RSA-{bits} e={e}",
                _generated(lambda: rsa.generate_private_key(public_exponent=e, key_size=bits)),
                lambda m, sk: sk.sign(m, pss, hashes.SHA256()),
                lambda sig, m, pk: _verdict(lambda: pk.verify(sig, m, pss, hashes.SHA256())))


def _mldsa(level: int) -> Peer | None:
    try:
        from cryptography.hazmat.primitives.asymmetric import mldsa
    except ImportError:
        return None
    from cryptography.exceptions import UnsupportedAlgorithm

    cls = getattr(mldsa, f"MLDSA{level}PrivateKey", None)
    if cls is None:
        return None
    try:
        cls.generate()
    except UnsupportedAlgorithm:
        return None
    return Peer(f"cryptography ML-DSA-{level}", _generated(cls.generate), lambda m, sk: sk.sign(m),
                lambda sig, m, pk: _verdict(lambda: pk.verify(sig, m)))


_FACTORIES: dict[str, Callable[[], Peer | None]] = {
    "ed25519": _ed25519,
    "rsa2048pss": lambda: _rsa(2048, 65537),
    "rsa3072pss": lambda: _rsa(3072, 65537),
    "rsa2048e3pss": lambda: _rsa(2048, 3),
    "rsa3072e3pss": lambda: _rsa(3072, 3),
    "mldsa44": lambda: _mldsa(44),
    "mldsa65": lambda: _mldsa(65),
    "mldsa87": lambda: _mldsa(87),
}


def peer_for(prefix: str) -> Peer | None:
    """The peer for a family, or None when there is none or it is not installed."""
    factory = _FACTORIES.get(prefix)
    if factory is None:
        return None
    try:
        return factory()
    except ImportError:
        return None
