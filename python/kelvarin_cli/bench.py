"""`kelvarin bench`: sizes, operations per second and cross-verification, for every family of
the module and every peer installed beside it.

How a figure is made: one figure is one library's rate for one operation (key generation, or
signing or verification at one message size). Every figure of one operation is measured in the
same cell: one untimed warm-up round per library, then R timed rounds, the libraries taking
turns within each round (their order rotating from round to round), so that a slow phase of a
shared machine falls on all of them. A round runs for its share of the budget and at least
MIN_OPS operations; its time is the CPU time of the measuring thread (time.thread_time), so
that time spent waiting for the processor does not count. The figure is the median of the
rounds' rates, with their minimum and maximum.

The results form one document (see `run`): what `--json` writes, and what the table, the plot
and the README's performance section are drawn from.
"""

from __future__ import annotations

import datetime
import statistics
import sys
import time
from dataclasses import dataclass
from functools import partial
from typing import Any, Callable, Protocol

from . import environment
from .families import Family
from .peers import LIBRARIES, Peer, find, profile
from .report import size_label

MIN_OPS = 3  # per round: a figure always rests on at least MIN_OPS x rounds operations
BATCH_SECONDS = 0.002  # the clock is read about this often (reading it costs a system call)
CLOCK = "time.thread_time: CPU time of the measuring thread"


class Signer(Protocol):
    def keypair(self) -> tuple[Any, Any]: ...  # (public, private)
    def sign(self, message: bytes, private: Any) -> bytes: ...
    def verify(self, signature: bytes, message: bytes, public: Any) -> bool: ...


@dataclass(frozen=True)
class Subject:
    """One library's implementation of one family."""

    library: str
    impl: Signer


class BenchError(Exception):
    """A library's own signature did not verify: no figure of it can be trusted."""


_PATTERN = bytes(i * 151 % 251 for i in range(4096))


def message_of(size: int) -> bytes:
    return (_PATTERN * (size // len(_PATTERN) + 1))[:size]


class Progress:
    """A one-line progress bar on stderr, drawn only when stderr is a terminal (never into a log)."""

    def __init__(self, total: int, stream=None) -> None:
        self.stream = sys.stderr if stream is None else stream
        self.total, self.done = total, 0
        isatty = getattr(self.stream, "isatty", None)
        self.enabled = bool(isatty and isatty())

    def step(self, label: str) -> None:
        self.done += 1
        if not self.enabled:
            return
        width = 30
        filled = width * self.done // max(self.total, 1)
        bar = "#" * filled + "." * (width - filled)
        self.stream.write(f"\r[{bar}] {self.done:4d}/{self.total} {label:<36.36}")
        self.stream.flush()

    def close(self) -> None:
        if self.enabled:
            self.stream.write(f"\r[{'#' * 30}] {self.total:4d}/{self.total} {'done':<36}\n")
            self.stream.flush()


# ---------------------------------------------------------------- timing


def _timed(op: Callable[[], Any], seconds: float, min_ops: int, batch: int,
           clock: Callable[[], float] = time.thread_time) -> tuple[int, float]:
    """Runs op in batches until `seconds` of CPU time and min_ops operations: (operations, seconds)."""
    n = 0
    start = clock()
    while True:
        for _ in range(batch):
            op()
        n += batch
        elapsed = clock() - start
        if elapsed >= seconds and n >= min_ops:
            return n, elapsed


def _batch(seconds_per_op: float) -> int:
    return max(1, min(10_000, int(BATCH_SECONDS / max(seconds_per_op, 1e-9))))


@dataclass
class Budget:
    seconds: float  # CPU seconds per figure, over all its timed rounds
    rounds: int

    @property
    def per_round(self) -> float:
        return self.seconds / self.rounds


class Failures:
    """Peers that failed during the measurement: dropped from the rest of the family, noted once.
    A failure of kelvarin itself is never swallowed."""

    def __init__(self) -> None:
        self.notes: list[dict[str, Any]] = []

    def drop(self, family: str, library: str, what: str, exc: BaseException) -> None:
        if library == "kelvarin":
            raise exc
        self.notes.append({"library": library, "families": [family],
                           "reason": f"failed while measuring ({what}): {type(exc).__name__}: {exc}"})


Op = tuple[str, Callable[[], Any], float]  # (library, operation, seconds per operation from the warm-up)


def _cell(ops: list[Op], budget: Budget, progress: Progress, label: str, family: str,
          failures: Failures) -> dict[str, list[tuple[int, float]]]:
    """Times each library's operation over interleaved rounds: {library: [(operations, seconds)]}."""
    rounds: dict[str, list[tuple[int, float]]] = {lib: [] for lib, _, _ in ops}
    for r in range(budget.rounds):
        k = r % len(ops) if ops else 0
        for lib, op, per_op in ops[k:] + ops[:k]:
            try:
                rounds[lib].append(_timed(op, budget.per_round, MIN_OPS, _batch(per_op)))
            except Exception as exc:  # noqa: BLE001  (a peer's failure drops that peer)
                failures.drop(family, lib, label, exc)
                ops = [o for o in ops if o[0] != lib]
                del rounds[lib]
        progress.step(f"{label} {r + 1}/{budget.rounds}")
    return rounds


def _warm(op: Callable[[], Any], seconds: float) -> float:
    """One untimed round (at least one operation): seconds per operation, for the batch size."""
    n, elapsed = _timed(op, seconds, 1, 1)
    return elapsed / n


def _figure(family: str, operation: str, size: int | None, library: str,
            rounds: list[tuple[int, float]]) -> dict[str, Any]:
    rates = [n / t for n, t in rounds]
    return {"family": family, "operation": operation, "message_bytes": size, "library": library,
            "ops_per_s": {"median": statistics.median(rates), "min": min(rates), "max": max(rates)},
            "operations": sum(n for n, _ in rounds)}


def measure(family: Family, subjects: list[Subject], sizes: list[int], budget: Budget, progress: Progress,
            failures: Failures) -> list[dict[str, Any]]:
    """Every figure of one family: key generation, then signing and verification at each size."""
    prefix = family.prefix
    results: list[dict[str, Any]] = []
    keys: dict[str, tuple[Any, Any]] = {}
    warm: list[Op] = []
    for s in subjects:
        try:
            clock = time.thread_time()
            keys[s.library] = s.impl.keypair()  # the key pair every later figure of this library uses
            first = time.thread_time() - clock
            per_op = _warm(s.impl.keypair, budget.per_round - first) if first < budget.per_round else first
        except Exception as exc:  # noqa: BLE001
            failures.drop(prefix, s.library, f"{prefix} keygen", exc)
            continue
        warm.append((s.library, s.impl.keypair, per_op))
    for lib, rounds in _cell(warm, budget, progress, f"{prefix} keygen", prefix, failures).items():
        results.append(_figure(prefix, "keygen", None, lib, rounds))

    for size in sizes:
        msg = message_of(size)
        signs: list[Op] = []
        verifies: list[Op] = []
        for s in subjects:
            if s.library not in keys:
                continue
            pk, sk = keys[s.library]
            try:
                sig = s.impl.sign(msg, sk)
                if s.impl.verify(sig, msg, pk) is not True:
                    raise BenchError(f"{prefix}: a fresh {s.library} signature over {size_label(size)} does not "
                                     "verify with its own library")
                sign_op = partial(s.impl.sign, msg, sk)
                verify_op = partial(s.impl.verify, sig, msg, pk)
                signs.append((s.library, sign_op, _warm(sign_op, budget.per_round)))
                verifies.append((s.library, verify_op, _warm(verify_op, budget.per_round)))
            except Exception as exc:  # noqa: BLE001
                failures.drop(prefix, s.library, f"{prefix} {size_label(size)} message", exc)
                del keys[s.library]
        for op, cell in (("sign", signs), ("verify", verifies)):
            label = f"{prefix} {op} {size_label(size)}"
            for lib, rounds in _cell(cell, budget, progress, label, prefix, failures).items():
                results.append(_figure(prefix, op, size, lib, rounds))
    return results


# ---------------------------------------------------------------- interoperability


INTEROP_MESSAGE = b"kelvarin interoperability check: " + bytes(range(256))


def _tampered(message: bytes) -> bytes:
    return message[:-1] + bytes([message[-1] ^ 0x01])


def interop(family: Family, peer: Peer, message: bytes = INTEROP_MESSAGE) -> dict[str, Any]:
    """One fresh key pair each way: our signature checked by the peer (our public key converted to
    the peer's form) and the peer's checked by us (its public key converted to ours); both checks
    must also refuse the signature over a changed message."""
    out: dict[str, Any] = {"family": family.prefix, "peer": peer.library, "ours_verified_by_peer": False,
                           "peers_verified_by_ours": False, "tampered_rejected": False}
    errors: list[str] = []
    refused: list[bool] = []
    try:
        pk, sk = family.keypair()
        sig = family.sign(message, sk)
        theirs = peer.public_from_ours(pk)
        out["ours_verified_by_peer"] = peer.verify(sig, message, theirs) is True
        refused.append(peer.verify(sig, _tampered(message), theirs) is False)
    except Exception as exc:  # a conversion or a check that raises is a failed check, with its reason
        errors.append(f"our signature, {peer.library}'s check: {type(exc).__name__}: {exc}")
    try:
        ppk, psk = peer.keypair()
        psig = peer.sign(message, psk)
        ours = peer.public_to_ours(ppk)
        out["peers_verified_by_ours"] = family.verify(psig, message, ours) is True
        refused.append(family.verify(psig, _tampered(message), ours) is False)
    except Exception as exc:
        errors.append(f"{peer.library}'s signature, our check: {type(exc).__name__}: {exc}")
    out["tampered_rejected"] = len(refused) == 2 and all(refused)
    if errors:
        out["errors"] = errors
    return out


def interop_failures(records: list[dict[str, Any]]) -> list[str]:
    """One line per failed check, empty when every pair agrees."""
    lines = []
    for r in records:
        what = []
        if not r["ours_verified_by_peer"]:
            what.append(f"{r['peer']} rejects our signature")
        if not r["peers_verified_by_ours"]:
            what.append(f"we reject {r['peer']}'s signature")
        if not r["tampered_rejected"]:
            what.append("a signature over a changed message was accepted (or not checked)")
        for why in r.get("errors", []):
            what.append(why)
        if what:
            lines.append(f"{r['family']} with {r['peer']}: " + "; ".join(what))
    return lines


# ---------------------------------------------------------------- the whole run


def run(families: list[Family], *, seconds: float, rounds: int, sizes: list[int], compare: bool,
        command: str) -> dict[str, Any]:
    """Measures the families (and their peers when compare) and returns the result document."""
    started = time.perf_counter()
    date = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0).isoformat()
    machine = environment.machine()
    # Weakest level first, the module's order within a level.
    order = {f.prefix: i for i, f in enumerate(families)}
    families = sorted(families, key=lambda f: (profile(f.prefix).level.order, order[f.prefix]))
    found = find([f.prefix for f in families]) if compare else None
    peers = found.peers if found else {f.prefix: [] for f in families}

    checks = [interop(f, p) for f in families for p in peers[f.prefix]]

    budget = Budget(seconds, rounds)
    cells = 1 + 2 * len(sizes)
    progress = Progress(cells * rounds * len(families))
    results: list[dict[str, Any]] = []
    failures = Failures()
    for f in families:
        subjects = [Subject("kelvarin", f)] + [Subject(p.library, p) for p in peers[f.prefix]]
        results += measure(f, subjects, sizes, budget, progress, failures)
    progress.close()

    known = list(LIBRARIES)
    used = sorted({p.library for ps in peers.values() for p in ps},
                  key=lambda lib: (known.index(lib) if lib in known else len(known), lib))
    doc: dict[str, Any] = {
        "date": date,
        "command": command,
        "machine": machine,
        "libraries": environment.libraries(used),
        "rounds": rounds,
        "budget": {"seconds_per_figure": seconds, "min_operations_per_round": MIN_OPS,
                   "warm_up": "one untimed round per figure", "clock": CLOCK},
        "message_sizes": list(sizes),
        "families": [{"family": f.prefix, "name": profile(f.prefix).name, "level": profile(f.prefix).level.title,
                      "strength": profile(f.prefix).strength,
                      "by_message_size": profile(f.prefix).by_message_size,
                      "peers": [{"library": p.library, "scheme": p.scheme} for p in peers[f.prefix]]}
                     for f in families],
        "results": results,
        "sizes": {f.prefix: {"public_key": f.public_key_bytes, "secret_key": f.secret_key_bytes,
                             "signature": f.signature_bytes} for f in families},
        "interop": checks,
        "skipped": (found.skipped if found else []) + failures.notes,
        "duration_seconds": round(time.perf_counter() - started, 1),
    }
    return doc
