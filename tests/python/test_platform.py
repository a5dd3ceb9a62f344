"""What the module is on each platform: a stable-ABI build, one exported symbol, and randomness from the
operating system whose failure ends the operation (checked here for Windows, where the generator is
BCryptGenRandom; the export table on Linux is checked in test_module.py)."""

import ctypes
import struct
import sys
from pathlib import Path

import pytest

import kelvarin
from conftest import FAMILY_TABLE

WINDOWS = sys.platform == "win32"
windows_only = pytest.mark.skipif(not WINDOWS, reason="Windows counterpart of a check made on Linux elsewhere")


def pe_tables(image: bytes) -> tuple[list[str], dict[str, list[str]]]:
    """The exported names and the imports (DLL name, lower case -> imported names) of a PE32+ file."""
    assert image[:2] == b"MZ"
    nt = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[nt:nt + 4] == b"PE\0\0"
    n_sections, opt_size = struct.unpack_from("<H", image, nt + 6)[0], struct.unpack_from("<H", image, nt + 20)[0]
    opt = nt + 24
    assert struct.unpack_from("<H", image, opt)[0] == 0x20B, "not a PE32+ (64-bit) image"
    export_rva, import_rva = struct.unpack_from("<I", image, opt + 112)[0], struct.unpack_from("<I", image, opt + 120)[0]
    sections = [struct.unpack_from("<8sIIII", image, opt + opt_size + 40 * i) for i in range(n_sections)]

    def off(rva: int) -> int:
        for _, vsize, vaddr, rsize, raw in sections:
            if vaddr <= rva < vaddr + max(vsize, rsize):
                return raw + rva - vaddr
        raise AssertionError(f"RVA {rva:#x} lies in no section")

    def cstr(rva: int) -> str:
        o = off(rva)
        return image[o:image.index(b"\0", o)].decode()

    exports = []
    if export_rva:
        # NumberOfNames at +24, AddressOfNames at +32 of the export directory.
        n_names = struct.unpack_from("<I", image, off(export_rva) + 24)[0]
        names_rva = struct.unpack_from("<I", image, off(export_rva) + 32)[0]
        exports = [cstr(struct.unpack_from("<I", image, off(names_rva) + 4 * i)[0]) for i in range(n_names)]
    imports: dict[str, list[str]] = {}
    d = off(import_rva)
    while True:
        lookup, _, _, name_rva, iat = struct.unpack_from("<IIIII", image, d)
        if name_rva == 0:
            break
        names, t = [], off(lookup or iat)
        while (entry := struct.unpack_from("<Q", image, t)[0]) != 0:
            names.append(f"#{entry & 0xFFFF}" if entry >> 63 else cstr((entry & 0x7FFFFFFF) + 2))
            t += 8
        imports[cstr(name_rva).lower()] = names
        d += 20
    return exports, imports


@pytest.mark.smoke
def test_built_against_the_stable_abi():
    path = Path(kelvarin.__file__)
    if not WINDOWS:
        # CPython's tag for a stable-ABI extension; a version-specific build is named .cpython-3XY-...
        assert path.name == "kelvarin.abi3.so"
        return
    assert path.name == "kelvarin.pyd"
    _, imports = pe_tables(path.read_bytes())
    pythons = sorted(dll for dll in imports if dll.startswith("python"))
    assert pythons == ["python3.dll"], pythons  # not python3XY.dll: the version-independent stable ABI


@windows_only
def test_pyd_exports_only_the_init_function_and_needs_only_system_dlls():
    exports, imports = pe_tables(Path(kelvarin.__file__).read_bytes())
    assert exports == ["PyInit_kelvarin"]
    assert "BCryptGenRandom" in imports["bcrypt.dll"]
    for dll in imports:  # the C++ runtime is linked in: no libstdc++ / libgcc / winpthread DLL
        assert dll in {"python3.dll", "bcrypt.dll", "kernel32.dll", "msvcrt.dll"} or dll.startswith("api-ms-win-crt-"), dll


class FailingBCryptGenRandom:
    """Points the module's import-table entry for BCryptGenRandom at a stand-in that fails with
    STATUS_UNSUCCESSFUL and counts its calls; puts the real one back on exit."""

    STATUS_UNSUCCESSFUL = -0x3FFFFFFF  # 0xC0000001 as an NTSTATUS (LONG)

    def __enter__(self):
        from ctypes import wintypes

        k32 = ctypes.WinDLL("kernel32", use_last_error=True)
        k32.GetModuleHandleW.restype = wintypes.HMODULE
        k32.GetModuleHandleW.argtypes = [wintypes.LPCWSTR]
        k32.GetProcAddress.restype = ctypes.c_void_p
        k32.GetProcAddress.argtypes = [wintypes.HMODULE, ctypes.c_char_p]
        k32.VirtualProtect.argtypes = [ctypes.c_void_p, ctypes.c_size_t, wintypes.DWORD, ctypes.POINTER(wintypes.DWORD)]
        self.k32 = k32
        base = k32.GetModuleHandleW(kelvarin.__file__)
        real = k32.GetProcAddress(ctypes.WinDLL("bcrypt")._handle, b"BCryptGenRandom")
        assert base and real
        # The loaded image: import descriptors at the import directory's RVA; each DLL's address table
        # (FirstThunk) holds the bound addresses. Find the slot that holds BCryptGenRandom's.
        u32 = lambda a: ctypes.c_uint32.from_address(a).value  # noqa: E731
        nt = base + u32(base + 0x3C)
        d = base + u32(nt + 24 + 120)
        self.slot = None
        while u32(d + 12):
            t = base + u32(d + 16)
            while (v := ctypes.c_uint64.from_address(t).value) != 0:
                if v == real:
                    self.slot = t
                t += 8
            d += 20
        assert self.slot is not None, "BCryptGenRandom not found in the module's import address table"
        self.real, self.calls = real, 0

        @ctypes.WINFUNCTYPE(ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong)
        def failing(alg, buf, n, flags):
            self.calls += 1
            return self.STATUS_UNSUCCESSFUL

        self.stand_in = failing
        self._write(ctypes.cast(failing, ctypes.c_void_p).value)
        return self

    def _write(self, value):
        from ctypes import wintypes

        old = wintypes.DWORD()
        assert self.k32.VirtualProtect(self.slot, 8, 0x04, ctypes.byref(old))  # PAGE_READWRITE
        ctypes.c_uint64.from_address(self.slot).value = value
        assert self.k32.VirtualProtect(self.slot, 8, old.value, ctypes.byref(old))

    def __exit__(self, *exc):
        self._write(self.real)


@windows_only
@pytest.mark.parametrize("row", FAMILY_TABLE, ids=[r[0] for r in FAMILY_TABLE])
def test_bcryptgenrandom_failure_gives_runtime_error(row, keys):
    prefix = row[0]
    pk, sk = keys(prefix)
    keypair, sign, verify = (getattr(kelvarin, f"{prefix}_{op}") for op in ("keypair", "sign", "verify"))
    with FailingBCryptGenRandom() as rng:
        with pytest.raises(RuntimeError, match=f"^{prefix} keypair generation failed$"):
            keypair()
        assert rng.calls >= 1
        if prefix == "ed25519":
            sig = sign(b"m", sk)  # deterministic: signing draws nothing
        else:
            before = rng.calls
            with pytest.raises(RuntimeError, match=f"^{prefix} signature failed$"):
                sign(b"m", sk)
            assert rng.calls > before
    # The real generator is back: the operations work again.
    if prefix != "ed25519":
        sig = sign(b"m", sk)
    assert verify(sig, b"m", pk) is True
    assert len(keypair()[0]) == row[1]
