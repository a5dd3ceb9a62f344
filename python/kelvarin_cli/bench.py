"""`kelvarin bench`: sizes and operations per second for every family of the module."""

from __future__ import annotations

import os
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
    """A one-line progress bar on stderr."""

    def __init__(self, total: int, stream=sys.stderr) -> None:
        self.total, self.done, self.stream = total, 0, stream

    def step(self, label: str) -> None:
        width = 30
        filled = width * self.done // max(self.total, 1)
        bar = "#" * filled + "." * (width - filled)
        self.stream.write(f"\r[{bar}] {self.done:3d}/{self.total} {label:<28.28}")
        self.stream.flush()
        self.done += 1

    def close(self) -> None:
        self.stream.write(f"\r[{'#' * 30}] {self.total:3d}/{self.total} {'done':<28}\n")
        self.stream.flush()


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


def table(rows: list[Row], compare: bool) -> str:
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
        out.append("peer: " + "; ".join(f"{r.family.prefix} = {r.peer.name}" for r in rows if r.peer) if any(
            r.peer for r in rows) else "peer: none installed")
        out.append("x = our operations per second divided by the peer's (above 1: we are faster)")
    return "\n".join(out)


def plot(rows: list[Row], path: str) -> None:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import NullFormatter

    ops = ["keygen", "sign", "verify"]
    fig, axes = plt.subplots(1, 3, figsize=(15, 0.45 * len(rows) + 2), sharey=True)
    names = [r.family.prefix for r in rows]
    ys = range(len(rows))
    for ax, op in zip(axes, ops):
        ours = [getattr(r.ours, op) for r in rows]
        ax.barh([y - 0.2 for y in ys], ours, height=0.4, label="kelvarin", color="#2b6cb0")
        theirs = [getattr(r.theirs, op) if r.theirs else 0 for r in rows]
        if any(theirs):
            ax.barh([y + 0.2 for y in ys], theirs, height=0.4, label="cryptography (OpenSSL)", color="#dd6b20")
        ax.set_xscale("log")
        ax.xaxis.set_minor_formatter(NullFormatter())
        ax.set_title(f"{op} per second")
        ax.grid(axis="x", which="both", alpha=0.3)
    axes[0].set_yticks(list(ys))
    axes[0].set_yticklabels(names)
    axes[0].invert_yaxis()
    axes[0].legend(loc="lower right", fontsize="small")
    fig.suptitle(f"kelvarin bench ({os.cpu_count()} cores)")
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)
