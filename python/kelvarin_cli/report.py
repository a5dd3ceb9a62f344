"""The bench's Markdown report, drawn from the result document alone (bench.run, or a --json file),
so that `kelvarin bench` and tools/bench_readme.py print the same tables."""

from __future__ import annotations

from typing import Any

UNSTEADY = 0.25  # a figure whose rounds stray further than this from the median is marked


def fmt(x: float) -> str:
    """The one way a rate or a size is written: 3 significant figures, k and M past 10,000."""
    if x >= 1e6:
        return f"{x / 1e6:.3g}M"
    if x >= 1e4:
        return f"{x / 1e3:.3g}k"
    if x >= 100:
        return f"{x:.0f}"
    return f"{x:.3g}"


def size_label(n: int) -> str:
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if n >= scale and n % scale == 0:
            return f"{n // scale} {unit}"
    return f"{n} B"


def unsteady(stat: dict[str, float]) -> bool:
    med = stat["median"]
    return stat["min"] < (1 - UNSTEADY) * med or stat["max"] > (1 + UNSTEADY) * med


def cell(stat: dict[str, float] | None) -> str:
    """Median, then the lowest and highest round in percent of it; marked when they stray far."""
    if stat is None:
        return ""
    med = stat["median"]
    lo, hi = 100 * (stat["min"] / med - 1), 100 * (stat["max"] / med - 1)
    return f"{'~' if unsteady(stat) else ''}{fmt(med)} ({lo:+.0f}/{hi:+.0f} %)"


class Index:
    """The document's figures by (family, operation, message size, library)."""

    def __init__(self, doc: dict[str, Any]) -> None:
        self.doc = doc
        self.figures = {(r["family"], r["operation"], r["message_bytes"], r["library"]): r["ops_per_s"]
                        for r in doc["results"]}

    def get(self, family: str, op: str, size: int | None, library: str) -> dict[str, float] | None:
        return self.figures.get((family, op, size, library))

    def libraries(self, family: str) -> list[str]:
        fam = next(f for f in self.doc["families"] if f["family"] == family)
        return ["kelvarin"] + [p["library"] for p in fam["peers"]]

    def ratio(self, family: str, op: str, size: int | None) -> tuple[float, str, bool] | None:
        """kelvarin's median over the fastest peer's: (ratio, that peer, whether either figure is unsteady)."""
        ours = self.get(family, op, size, "kelvarin")
        peers = [(s, lib) for lib in self.libraries(family)[1:] if (s := self.get(family, op, size, lib))]
        if ours is None or not peers:
            return None
        best, lib = max(peers, key=lambda p: p[0]["median"])
        return ours["median"] / best["median"], lib, unsteady(ours) or unsteady(best)


def _table(head: list[str], rows: list[list[str]], right_from: int) -> list[str]:
    """A Markdown table padded to line up in a terminal too; columns from right_from on are numbers."""
    widths = [max(len(r[i]) for r in [head, *rows]) for i in range(len(head))]

    def line(r: list[str]) -> str:
        return "| " + " | ".join(c.rjust(w) if i >= right_from else c.ljust(w)
                                 for i, (c, w) in enumerate(zip(r, widths))) + " |"

    rule = "|" + "|".join("-" * (w + 1) + ":" if i >= right_from else "-" * (w + 2) for i, w in enumerate(widths)) + "|"
    return [line(head), rule] + [line(r) for r in rows]


def grouped(doc: dict[str, Any]):
    """(level title or None, family record): the title on the first family of each level."""
    last = None
    for fam in doc["families"]:
        yield (fam["level"] if fam["level"] != last else None), fam
        last = fam["level"]


def _label(fam: dict[str, Any]) -> str:
    return f"{fam['family']} ({fam['strength']})"


def operations_table(doc: dict[str, Any]) -> list[str]:
    idx = Index(doc)
    size = doc["message_sizes"][0] if doc["message_sizes"] else None
    compared = any(f["peers"] for f in doc["families"])
    head = ["family", "library", "pk", "sk", "sig", "keygen/s", f"sign/s {size_label(size)}" if size else "sign/s",
            f"verify/s {size_label(size)}" if size else "verify/s"]
    if compared:
        head += ["× keygen", "× sign", "× verify"]
    rows = []
    for title, fam in grouped(doc):
        if title:
            rows.append([f"**{title}**"] + [""] * (len(head) - 1))
        prefix = fam["family"]
        sizes = doc["sizes"][prefix]
        for n, lib in enumerate(idx.libraries(prefix)):
            row = [_label(fam) if n == 0 else "", lib]
            row += [str(sizes["public_key"]), str(sizes["secret_key"]), str(sizes["signature"])] if n == 0 else [""] * 3
            row += [cell(idx.get(prefix, "keygen", None, lib))]
            row += [cell(idx.get(prefix, op, size, lib)) for op in ("sign", "verify")] if size else ["", ""]
            if compared:
                ratios = [idx.ratio(prefix, "keygen", None)] + [idx.ratio(prefix, op, size) for op in ("sign", "verify")]
                several = len(fam["peers"]) > 1
                row += ["" if n or r is None else
                        f"{'~' if r[2] else ''}{r[0]:.2f}" + (f" ({r[1]})" if several else "") for r in ratios]
            rows.append(row)
    return _table(head, rows, 2)


def by_size_table(doc: dict[str, Any], op: str) -> list[str]:
    idx = Index(doc)
    sizes = doc["message_sizes"]
    largest = sizes[-1]
    head = ["family", "library"] + [size_label(s) for s in sizes] + [f"MB/s at {size_label(largest)}"]
    rows = []
    for title, fam in grouped(doc):
        if title:
            rows.append([f"**{title}**"] + [""] * (len(head) - 1))
        for n, lib in enumerate(idx.libraries(fam["family"])):
            stats = [idx.get(fam["family"], op, s, lib) for s in sizes]
            last = stats[-1]
            rows.append([_label(fam) if n == 0 else "", lib] + [cell(s) for s in stats]
                        + [fmt(last["median"] * largest / 1e6) if last else ""])
    return _table(head, rows, 2)


def interop_table(doc: dict[str, Any]) -> list[str]:
    def yes(ok: bool) -> str:
        return "yes" if ok else "**NO**"

    rows = [[r["family"], r["peer"], yes(r["ours_verified_by_peer"]), yes(r["peers_verified_by_ours"]),
             yes(r["tampered_rejected"])] for r in doc["interop"]]
    return _table(["family", "peer", "ours verified by the peer", "the peer's verified by ours",
                   "changed message refused both ways"], rows, 2)


def method(doc: dict[str, Any]) -> str:
    b = doc["budget"]
    per_round = b["seconds_per_figure"] / doc["rounds"]
    return (f"Operations per second from Python, timed by the CPU time of the measuring thread "
            f"(`time.thread_time`): per figure one untimed warm-up round, then {doc['rounds']} timed rounds of "
            f"{per_round:.3g} s and at least {b['min_operations_per_round']} operations each, the libraries taking "
            f"turns within each round; the median, with the lowest and highest round in % of it. "
            f"~ marks a figure whose rounds stray more than {UNSTEADY:.0%} from the median: read it as a rough "
            f"figure (RSA key generation above all: the prime search takes a different time for every key).")


def libraries_line(doc: dict[str, Any]) -> str:
    libs = dict(doc["libraries"])
    engine = libs.pop("OpenSSL", None)
    return ", ".join(f"{name} {v}" + (f" over OpenSSL {engine}" if name == "cryptography" and engine else "")
                     for name, v in libs.items())


def markdown(doc: dict[str, Any], environment: bool = True) -> str:
    """The whole report: operations, signing and verification by message size, cross-verification,
    skipped peers, and how and where it was measured."""
    from .environment import describe

    out = operations_table(doc)
    compared = any(f["peers"] for f in doc["families"])
    if compared:
        out += ["", "×: kelvarin's median divided by the fastest peer's (above 1: kelvarin is faster); the peer is "
                "named where a family has several."]
    if doc["message_sizes"]:
        for op, title in (("sign", "Signing"), ("verify", "Verification")):
            out += ["", f"{title}, operations per second by message size:", ""] + by_size_table(doc, op)
    if doc["interop"]:
        out += ["", "Cross-verification: one fresh key pair each way, public keys converted between the "
                "libraries' forms:", ""] + interop_table(doc)
    for s in doc["skipped"]:
        version = doc["libraries"].get(s["library"])
        lib = f"{s['library']} {version}" if version else s["library"]
        out += ["", f"Peer skipped: {lib} for {', '.join(s['families'])}: {s['reason']}."]
    if environment:
        out += ["", method(doc), "",
                f"Machine: {describe(doc['machine'])}. Libraries: {libraries_line(doc)}. "
                f"Budget: {doc['budget']['seconds_per_figure']:g} s of CPU time per figure; the run took "
                f"{doc['duration_seconds']:.0f} s."]
    return "\n".join(out)
