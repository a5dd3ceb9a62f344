import os
import sys

import pytest

import kelvarin

# The families, in registration order: the one list of them the Python tests hold. The rest of what the
# tests need of a family is read from the module, which the C++ family table (common/families.def) builds;
# test_module.py checks the module's functions and constants against this list, and its docstrings and
# constants against the type stubs (module/kelvarin.pyi).
FAMILIES = ["ed25519", "falcon512", "falcon1024", "hawk512", "hawk1024", "mldsa44", "mldsa65", "mldsa87",
            "rsa2048pss", "rsa3072pss", "rsa2048e3pss", "rsa3072e3pss"]


def _sizes(prefix: str) -> tuple[str, int | None, int | None, int | None]:
    """(prefix, public key, secret key, signature bytes) as the module gives them (None where it lacks one)."""
    p = prefix.upper()
    return (prefix, *(getattr(kelvarin, f"{p}_{k}", None) for k in ("PUBLICKEYBYTES", "SECRETKEYBYTES", "BYTES")))


# (prefix, public key, secret key, signature), in registration order.
FAMILY_TABLE = [_sizes(p) for p in FAMILIES]

SANITIZED = os.environ.get("KV_SANITIZED") == "1"
# Set by the aarch64 lane (tools/lanes/aarch64.sh): the suite runs in an arm64 Debian tree under qemu-user,
# which has no binutils and does not apply RLIMIT_AS to the emulated process. The few tests that need either
# skip there, saying so; anywhere else they run.
EMULATED = os.environ.get("KV_EMULATED")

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
