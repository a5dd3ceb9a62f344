"""`kelvarin bench`: sizes and operations per second for every family of the module."""

from __future__ import annotations

import math
import os
import platform
import sys
import time
from dataclasses import dataclass, field
from typing import Any, Callable

from .families import Family
from .peers import Peer, peer_for

MESSAGE = bytes(range(32))


@dataclass
class Rates:
    keygen: float = 0.0
    sign: float = 0.0
    verify: float = 0.0


@dataclass
class Row:
    family: Family
    ours: Rates = field(default_factory=Rates)
    peer: Peer | None = None
    theirs: Rates | None = None


def _rate(op: Callable[[], Any], seconds: float, max_runs: int) -> float:
    """Operations per second of op, run for about `seconds` (at least once, at most max_runs)."""
    runs = 0
    start = time.perf_counter()
    while True:
        op()
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= seconds or runs >= max_runs:
            return runs / elapsed


class Progress:
    """A one-line progress bar on stderr, drawn only when stderr is a terminal (never into a log)."""

    def __init__(self, total: int, stream=None) -> None:
        self.stream = sys.stderr if stream is None else stream
        self.total, self.done = total, 0
        isatty = getattr(self.stream, "isatty", None)
        self.enabled = bool(isatty and isatty())

    def step(self, label: str) -> None:
        if not self.enabled:
            self.done += 1
            return
        width = 30
        filled = width * self.done // max(self.total, 1)
        bar = "#" * filled + "." * (width - filled)
        self.stream.write(f"\r[{bar}] {self.done:3d}/{self.total} {label:<28.28}")
        self.stream.flush()
        self.done += 1

    def close(self) -> None:
        if not self.enabled:
            return
        self.stream.write(f"\r[{'#' * 30}] {self.total:3d}/{self.total} {'done':<28}\n")
        self.stream.flush()


@dataclass(frozen=True)
class Environment:
    """What a set of figures was measured on, for the table's footer and the plot's title."""

    cpu: str
    cores: int
    python: str
    kelvarin: str
    cryptography: str | None  # the peer's version, None when it is not installed
    openssl: str | None
    seconds: float  # the timing budget of each measurement

    def describe(self) -> list[str]:
        peer = (f"cryptography {self.cryptography} over {self.openssl}" if self.cryptography
                else "cryptography not installed")
        return [f"{self.cpu} ({self.cores} cores), Python {self.python}, kelvarin {self.kelvarin}",
                f"{peer}; {self.seconds:g} s per measurement"]


def _cpu_model() -> str:
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as fh:
            for line in fh:
                if line.startswith("model name"):
                    return " ".join(line.split(":", 1)[1].split())
    except OSError:
        pass
    return platform.processor() or platform.machine() or "unknown CPU"


def environment(seconds: float) -> Environment:
    from . import __main__ as cli

    crypto_version = openssl = None
    try:
        import cryptography
        from cryptography.hazmat.backends.openssl import backend

        crypto_version, openssl = cryptography.__version__, backend.openssl_version_text()
    except ImportError:
        pass
    return Environment(_cpu_model(), os.cpu_count() or 1, platform.python_version(), cli.version(),
                       crypto_version, openssl, seconds)


def _slow_keygen(prefix: str) -> bool:
    return prefix.startswith("rsa")


def _measure_ours(fam: Family, seconds: float, progress: Progress) -> Rates:
    rates = Rates()
    progress.step(f"{fam.prefix} keygen")
    kg_runs = 3 if _slow_keygen(fam.prefix) else 1_000_000
    rates.keygen = _rate(fam.keypair, seconds, kg_runs)
    pk, sk = fam.keypair()
    progress.step(f"{fam.prefix} sign")
    rates.sign = _rate(lambda: fam.sign(MESSAGE, sk), seconds, 1_000_000)
    sig = fam.sign(MESSAGE, sk)
    if not fam.verify(sig, MESSAGE, pk):
        raise SystemExit(f"kelvarin: {fam.prefix}: a fresh signature did not verify")
    progress.step(f"{fam.prefix} verify")
    rates.verify = _rate(lambda: fam.verify(sig, MESSAGE, pk), seconds, 1_000_000)
    return rates


def _measure_peer(prefix: str, peer: Peer, seconds: float, progress: Progress) -> Rates:
    rates = Rates()
    progress.step(f"{prefix} keygen (peer)")
    rates.keygen = _rate(peer.keypair, seconds, 3 if _slow_keygen(prefix) else 1_000_000)
    pk, sk = peer.keypair()
    progress.step(f"{prefix} sign (peer)")
    rates.sign = _rate(lambda: peer.sign(MESSAGE, sk), seconds, 1_000_000)
    sig = peer.sign(MESSAGE, sk)
    progress.step(f"{prefix} verify (peer)")
    rates.verify = _rate(lambda: peer.verify(sig, MESSAGE, pk), seconds, 1_000_000)
    return rates


def run(families: list[Family], seconds: float, compare: bool) -> list[Row]:
    rows = [Row(f) for f in families]
    if compare:
        for row in rows:
            row.peer = peer_for(row.family.prefix)
    total = sum(3 + (3 if row.peer else 0) for row in rows)
    progress = Progress(total)
    for row in rows:
        # Ours and the peer's run back to back, so both see the same machine state.
        row.ours = _measure_ours(row.family, seconds, progress)
        if row.peer is not None:
            row.theirs = _measure_peer(row.family.prefix, row.peer, seconds, progress)
    progress.close()
    return rows


def _fmt(x: float) -> str:
    return f"{x:,.1f}" if x < 100 else f"{x:,.0f}"


def table(rows: list[Row], compare: bool, env: Environment | None = None) -> str:
    head = ["family", "pk", "sk", "sig", "keygen/s", "sign/s", "verify/s"]
    if compare:
        head += ["peer keygen/s", "peer sign/s", "peer verify/s", "keygen x", "sign x", "verify x"]
    lines = [head]
    for r in rows:
        f = r.family
        line = [f.prefix, str(f.public_key_bytes), str(f.secret_key_bytes), str(f.signature_bytes),
                _fmt(r.ours.keygen), _fmt(r.ours.sign), _fmt(r.ours.verify)]
        if compare:
            if r.theirs is None:
                line += ["-"] * 6
            else:
                t = r.theirs
                line += [_fmt(t.keygen), _fmt(t.sign), _fmt(t.verify),
                         f"{r.ours.keygen / t.keygen:.2f}", f"{r.ours.sign / t.sign:.2f}",
                         f"{r.ours.verify / t.verify:.2f}"]
        lines.append(line)
    widths = [max(len(l[i]) for l in lines) for i in range(len(head))]
    out = []
    for n, l in enumerate(lines):
        out.append("  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(l, widths))))
        if n == 0:
            out.append("  ".join("-" * w for w in widths))
    if compare:
        out.append("")
        peered = [r for r in rows if r.peer is not None]
        if peered:
            out.append("peers:")
            width = max(len(r.family.prefix) for r in peered)
            out += [f"  {r.family.prefix:<{width}}  {r.peer.name}" for r in peered]  # type: ignore[union-attr]
        else:
            out.append("peers: none installed (pip install cryptography)")
        out.append("x = our operations per second divided by the peer's (above 1: we are faster)")
    if env is not None:
        out.append("")
        out += env.describe()
    return "\n".join(out)


# Every panel shares one logarithmic axis, so bar lengths compare across panels.
def _common_limits(values: list[float]) -> tuple[float, float]:
    positive = [v for v in values if v > 0]
    # at least a factor 2 below the smallest value, so that its bar stays visible
    lo = 10 ** math.floor(math.log10(min(positive) / 2)) if positive else 1.0
    hi = 10 ** math.ceil(math.log10(max(positive))) if positive else 10.0
    return lo, hi * 8  # room on the right for the ratio labels


def _short(x: float) -> str:
    for limit, div, unit in ((1e6, 1e6, "M"), (1e4, 1e3, "k")):
        if x >= limit:
            return f"{x / div:.0f}{unit}" if x / div >= 10 else f"{x / div:.1f}{unit}"
    return f"{x:.0f}" if x >= 10 else f"{x:.1f}"


def plot(rows: list[Row], path: str, env: Environment) -> None:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import NullFormatter

    ops = ["keygen", "sign", "verify"]
    fig, axes = plt.subplots(1, 3, figsize=(16, 0.5 * len(rows) + 2.4), sharey=True)
    names = [r.family.prefix for r in rows]
    ys = list(range(len(rows)))
    everything = [getattr(rates, op) for r in rows for rates in (r.ours, r.theirs) if rates for op in ops]
    lo, hi = _common_limits(everything)
    compared = any(r.theirs for r in rows)
    for ax, op in zip(axes, ops):
        ours = [getattr(r.ours, op) for r in rows]
        theirs = [getattr(r.theirs, op) if r.theirs else 0.0 for r in rows]
        # Bars grow from the common lower limit; a family without a peer has one bar.
        ax.barh([y - 0.2 if t else y for y, t in zip(ys, theirs)], [v - lo for v in ours], left=lo,
                height=0.4, label="kelvarin", color="#2b6cb0")
        if compared:
            peer_y = [y + 0.2 for y, t in zip(ys, theirs) if t]
            ax.barh(peer_y, [t - lo for t in theirs if t], left=lo, height=0.4,
                    label="cryptography (OpenSSL)", color="#dd6b20")
        for y, o, t in zip(ys, ours, theirs):
            ax.text(o * 1.08, y - 0.2 if t else y, _short(o), va="center", fontsize=7, color="#1a365d")
            if t:
                ax.text(t * 1.08, y + 0.2, _short(t), va="center", fontsize=7, color="#7b341e")
                ratio = o / t
                ax.text(hi / 1.15, y, f"{ratio:.2f}x", va="center", ha="right", fontsize=8, fontweight="bold",
                        color="#276749" if ratio >= 1 else "#9b2c2c")
        ax.set_xscale("log")
        ax.set_xlim(lo, hi)
        ax.xaxis.set_minor_formatter(NullFormatter())
        ax.set_title(f"{op} per second")
        ax.grid(axis="x", which="major", alpha=0.3)
    axes[0].set_yticks(ys)
    axes[0].set_yticklabels(names)
    axes[0].invert_yaxis()
    handles, labels = axes[0].get_legend_handles_labels()
    fig.legend(handles, labels, loc="lower center", ncol=len(labels), fontsize="small", frameon=False)
    note = "operations per second from Python, log scale from a common origin"
    if compared:
        note += "; bold: kelvarin / cryptography (above 1: kelvarin faster)"
    fig.suptitle("kelvarin bench: " + " | ".join(env.describe()) + "\n" + note, fontsize=10)
    fig.tight_layout(rect=(0, 0.03, 1, 1))
    fig.savefig(path, dpi=110)
    plt.close(fig)
