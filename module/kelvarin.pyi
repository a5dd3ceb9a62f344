"""python function wrapper c lang pqc and not-pqc sign algo"""

import sys
from typing import Final

if sys.version_info >= (3, 12):
    from collections.abc import Buffer
else:
    from typing_extensions import Buffer

def ed25519_keypair() -> tuple[bytes, bytes]:
    "generate ed25519 keypair."
def ed25519_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using ed25519."
def ed25519_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif ed25519 signature."

def falcon512_keypair() -> tuple[bytes, bytes]:
    "generate falcon512 keypair."
def falcon512_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using falcon512."
def falcon512_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif falcon512 signature."

def falcon1024_keypair() -> tuple[bytes, bytes]:
    "generate falcon1024 keypair."
def falcon1024_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using falcon1024."
def falcon1024_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif falcon1024 signature."

def hawk512_keypair() -> tuple[bytes, bytes]:
    "generate hawk512 keypair."
def hawk512_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using hawk512."
def hawk512_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif hawk512 signature."

def hawk1024_keypair() -> tuple[bytes, bytes]:
    "generate hawk1024 keypair."
def hawk1024_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using hawk1024."
def hawk1024_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif hawk1024 signature."

def mldsa44_keypair() -> tuple[bytes, bytes]:
    "generate ML-DSA-44 keypair."
def mldsa44_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using mldsa44."
def mldsa44_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif mldsa44 signature."

def mldsa65_keypair() -> tuple[bytes, bytes]:
    "generate ML-DSA-65 keypair."
def mldsa65_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using mldsa65."
def mldsa65_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif mldsa65 signature."

def mldsa87_keypair() -> tuple[bytes, bytes]:
    "generate ML-DSA-87 keypair."
def mldsa87_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using mldsa87."
def mldsa87_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verif mldsa87 signature."

def rsa2048pss_keypair() -> tuple[bytes, bytes]:
    "generate RSA-2048 PSS keypair."
def rsa2048pss_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using RSA-2048 PSS."
def rsa2048pss_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verify RSA-2048 PSS signature."

def rsa3072pss_keypair() -> tuple[bytes, bytes]:
    "generate RSA-3072 PSS keypair."
def rsa3072pss_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using RSA-3072 PSS."
def rsa3072pss_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verify RSA-3072 PSS signature."

def rsa2048e3pss_keypair() -> tuple[bytes, bytes]:
    "generate RSA-2048 (e=3) PSS keypair."
def rsa2048e3pss_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using RSA-2048 (e=3) PSS."
def rsa2048e3pss_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verify RSA-2048 (e=3) PSS signature."

def rsa3072e3pss_keypair() -> tuple[bytes, bytes]:
    "generate RSA-3072 (e=3) PSS keypair."
def rsa3072e3pss_sign(message: Buffer, secret_key: Buffer, /) -> bytes:
    "sign message using RSA-3072 (e=3) PSS."
def rsa3072e3pss_verify(signature: Buffer, message: Buffer, public_key: Buffer, /) -> bool:
    "verify RSA-3072 (e=3) PSS signature."

ED25519_PUBLICKEYBYTES: Final[int] = 32
ED25519_SECRETKEYBYTES: Final[int] = 64
ED25519_BYTES: Final[int] = 64
FALCON512_PUBLICKEYBYTES: Final[int] = 897
FALCON512_SECRETKEYBYTES: Final[int] = 1281
FALCON512_BYTES: Final[int] = 666
FALCON1024_PUBLICKEYBYTES: Final[int] = 1793
FALCON1024_SECRETKEYBYTES: Final[int] = 2305
FALCON1024_BYTES: Final[int] = 1280
HAWK512_PUBLICKEYBYTES: Final[int] = 1024
HAWK512_SECRETKEYBYTES: Final[int] = 184
HAWK512_BYTES: Final[int] = 555
HAWK1024_PUBLICKEYBYTES: Final[int] = 2440
HAWK1024_SECRETKEYBYTES: Final[int] = 360
HAWK1024_BYTES: Final[int] = 1221
MLDSA44_PUBLICKEYBYTES: Final[int] = 1312
MLDSA44_SECRETKEYBYTES: Final[int] = 2560
MLDSA44_BYTES: Final[int] = 2420
MLDSA65_PUBLICKEYBYTES: Final[int] = 1952
MLDSA65_SECRETKEYBYTES: Final[int] = 4032
MLDSA65_BYTES: Final[int] = 3309
MLDSA87_PUBLICKEYBYTES: Final[int] = 2592
MLDSA87_SECRETKEYBYTES: Final[int] = 4896
MLDSA87_BYTES: Final[int] = 4627
RSA2048PSS_PUBLICKEYBYTES: Final[int] = 256
RSA2048PSS_SECRETKEYBYTES: Final[int] = 640
RSA2048PSS_BYTES: Final[int] = 256
RSA3072PSS_PUBLICKEYBYTES: Final[int] = 384
RSA3072PSS_SECRETKEYBYTES: Final[int] = 960
RSA3072PSS_BYTES: Final[int] = 384
RSA2048E3PSS_PUBLICKEYBYTES: Final[int] = 256
RSA2048E3PSS_SECRETKEYBYTES: Final[int] = 640
RSA2048E3PSS_BYTES: Final[int] = 256
RSA3072E3PSS_PUBLICKEYBYTES: Final[int] = 384
RSA3072E3PSS_SECRETKEYBYTES: Final[int] = 960
RSA3072E3PSS_BYTES: Final[int] = 384
