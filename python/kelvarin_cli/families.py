"""Families discovered from the module itself, so a new family needs no edits here."""

from __future__ import annotations

from dataclasses import dataclass
from types import ModuleType
from typing import Callable


@dataclass(frozen=True)
class Family:
    prefix: str
    public_key_bytes: int
    secret_key_bytes: int
    signature_bytes: int
    keypair: Callable[[], tuple[bytes, bytes]]
    sign: Callable[[bytes, bytes], bytes]
    verify: Callable[[bytes, bytes, bytes], bool]


def discover(module: ModuleType) -> list[Family]:
    """Every family of the module, in registration order."""
    families = []
    for name in module.__dict__:
        if not name.endswith("_keypair"):
            continue
        prefix = name[: -len("_keypair")]
        upper = prefix.upper()
        families.append(
            Family(
                prefix=prefix,
                public_key_bytes=getattr(module, f"{upper}_PUBLICKEYBYTES"),
                secret_key_bytes=getattr(module, f"{upper}_SECRETKEYBYTES"),
                signature_bytes=getattr(module, f"{upper}_BYTES"),
                keypair=getattr(module, f"{prefix}_keypair"),
                sign=getattr(module, f"{prefix}_sign"),
                verify=getattr(module, f"{prefix}_verify"),
            )
        )
    return families
