"""What a run was made on: the machine, the interpreter and the version of every library."""

from __future__ import annotations

import os
import platform
from typing import Any


def dist_version(name: str) -> str | None:
    """The installed distribution's version (from its metadata), None when it is not installed."""
    from importlib.metadata import PackageNotFoundError, version

    try:
        return version(name)
    except PackageNotFoundError:
        return None


def version() -> str:
    """kelvarin's version, as `kelvarin --version` prints it."""
    return dist_version("kelvarin") or "unknown (not installed)"


def _cpu_model() -> str:
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as fh:
            for line in fh:
                if line.startswith("model name"):
                    return " ".join(line.split(":", 1)[1].split())
    except OSError:
        pass
    if os.name == "nt":
        return os.environ.get("PROCESSOR_IDENTIFIER", "unknown CPU")
    return platform.processor() or platform.machine() or "unknown CPU"


def _system() -> str:
    """Operating system, release and architecture. On Windows from sys.getwindowsversion() and the
    environment: the platform module asks WMI there, which some Windows layers (wine) cannot answer
    without aborting the process."""
    if os.name == "nt":
        import sys

        v = sys.getwindowsversion()
        return f"Windows {v.major}.{v.minor}.{v.build} {os.environ.get('PROCESSOR_ARCHITECTURE', '')}".strip()
    return f"{platform.system()} {platform.release()} {platform.machine()}"


def machine() -> dict[str, Any]:
    cores = os.cpu_count() or 1
    usable = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else cores
    info: dict[str, Any] = {
        "cpu": _cpu_model(),
        "cores": cores,
        "usable_cores": usable,
        "system": _system(),
        "python": f"{platform.python_implementation()} {platform.python_version()}",
        "python_build": " ".join(platform.python_build()),
        "python_compiler": platform.python_compiler(),
    }
    if hasattr(os, "getloadavg"):
        info["load_average_at_start"] = [round(x, 2) for x in os.getloadavg()]
    return info


def libraries(names: list[str]) -> dict[str, str]:
    """kelvarin and every named peer library that is installed, with their versions, and the
    engine under a library where it tells (cryptography: "OpenSSL")."""
    out = {"kelvarin": version()}
    for name in names:
        v = dist_version(name)
        if v is not None:
            out[name] = v
    if "cryptography" in out:
        try:
            from cryptography.hazmat.backends.openssl import backend

            out["OpenSSL"] = backend.openssl_version_text().removeprefix("OpenSSL ")
        except Exception:  # an engine that does not say is left out  # noqa: BLE001
            pass
    return out


def describe(machine_info: dict[str, Any]) -> str:
    m = machine_info
    cores = f"{m['cores']} cores" + (f", {m['usable_cores']} usable" if m["usable_cores"] != m["cores"] else "")
    load = m.get("load_average_at_start")
    tail = f", load {load[0]:.2f} at start" if load else ""
    return f"{m['cpu']} ({cores}), {m['system']}, {m['python']}{tail}"
