import os
import sys

import pytest

import kelvarin

# (prefix, public key, secret key, signature, keypair doc, sign doc, verify doc), in registration order.
FAMILY_TABLE = [
    ("ed25519", 32, 64, 64, "generate ed25519 keypair.", "sign message using ed25519.", "verif ed25519 signature."),
    ("falcon512", 897, 1281, 666, "generate falcon512 keypair.", "sign message using falcon512.",
     "verif falcon512 signature."),
    ("falcon1024", 1793, 2305, 1280, "generate falcon1024 keypair.", "sign message using falcon1024.",
     "verif falcon1024 signature."),
    ("hawk512", 1024, 184, 555, "generate hawk512 keypair.", "sign message using hawk512.",
     "verif hawk512 signature."),
    ("hawk1024", 2440, 360, 1221, "generate hawk1024 keypair.", "sign message using hawk1024.",
     "verif hawk1024 signature."),
    ("mldsa44", 1312, 2560, 2420, "generate ML-DSA-44 keypair.", "sign message using mldsa44.",
     "verif mldsa44 signature."),
    ("mldsa65", 1952, 4032, 3309, "generate ML-DSA-65 keypair.", "sign message using mldsa65.",
     "verif mldsa65 signature."),
    ("mldsa87", 2592, 4896, 4627, "generate ML-DSA-87 keypair.", "sign message using mldsa87.",
     "verif mldsa87 signature."),
    ("rsa2048pss", 256, 640, 256, "generate RSA-2048 PSS keypair.", "sign message using RSA-2048 PSS.",
     "verify RSA-2048 PSS signature."),
    ("rsa3072pss", 384, 960, 384, "generate RSA-3072 PSS keypair.", "sign message using RSA-3072 PSS.",
     "verify RSA-3072 PSS signature."),
    ("rsa2048e3pss", 256, 640, 256, "generate RSA-2048 (e=3) PSS keypair.",
     "sign message using RSA-2048 (e=3) PSS.", "verify RSA-2048 (e=3) PSS signature."),
    ("rsa3072e3pss", 384, 960, 384, "generate RSA-3072 (e=3) PSS keypair.",
     "sign message using RSA-3072 (e=3) PSS.", "verify RSA-3072 (e=3) PSS signature."),
]

SANITIZED = os.environ.get("KV_SANITIZED") == "1"

# The cross-checks against the cryptography package. Its Windows wheels do not load under wine
# ("DLL load failed"): there those checks skip (they run on Linux). Anywhere else a cryptography that
# does not import is an error, not a skip.
try:
    import cryptography.hazmat.bindings._rust  # noqa: F401
    CRYPTOGRAPHY_MISSING = None
except ImportError as exc:
    if sys.platform != "win32":
        raise
    CRYPTOGRAPHY_MISSING = f"cryptography does not load in this Windows interpreter (under wine): {exc}"
needs_cryptography = pytest.mark.skipif(CRYPTOGRAPHY_MISSING is not None, reason=CRYPTOGRAPHY_MISSING or "")

_keys: dict[str, tuple[bytes, bytes]] = {}


def keypair_of(prefix: str) -> tuple[bytes, bytes]:
    """One key pair per family for the whole session (RSA key generation takes seconds)."""
    if prefix not in _keys:
        _keys[prefix] = getattr(kelvarin, f"{prefix}_keypair")()
    return _keys[prefix]


@pytest.fixture
def keys():
    return keypair_of
