"""`kelvarin bench --plot`: the result document as one picture that reads without the table.

Top: one row per family, grouped by security level; key generation, signing and verification
per second, one bar per library with the lowest and highest round as whiskers and kelvarin's
ratio to the fastest peer on the right; the sizes of keys and signatures beside them.
Bottom: signing and verification throughput against message size, where hashing decides.
"""

from __future__ import annotations

import math
from typing import Any

from .report import UNSTEADY, Index, grouped, fmt, libraries_line, size_label, unsteady

LIBRARY_COLOURS = {"kelvarin": "#2b6cb0", "cryptography": "#dd6b20", "PyNaCl": "#2f855a", "pqcrypto": "#805ad5"}
LIBRARY_LINES: dict[str, Any] = {"kelvarin": "-", "cryptography": "--", "PyNaCl": ":", "pqcrypto": "-."}
SIZE_COLOURS = {"public_key": "#4a5568", "secret_key": "#a0aec0", "signature": "#d69e2e"}
BETTER, WORSE = "#276749", "#9b2c2c"
# Families in the message-size panels; none of these is a library's colour.
FAMILY_COLOURS = ["#1a202c", "#d53f8c", "#319795", "#d69e2e", "#718096", "#744210", "#0bc5ea"]


def _colour(library: str) -> str:
    return LIBRARY_COLOURS.get(library, "#718096")


def _limits(values: list[float], room: float) -> tuple[float, float]:
    positive = [v for v in values if v > 0] or [1.0]
    lo = 10 ** math.floor(math.log10(min(positive) / 2))
    hi = 10 ** math.ceil(math.log10(max(positive) * 1.5))
    return lo, hi * room


def _layout(doc: dict[str, Any]) -> tuple[list[tuple[float, str, bool]], dict[str, float]]:
    """Y positions: (y, label, is a level title) for the ticks, and each family's band centre."""
    ticks, centre, y = [], {}, 0.0
    for title, fam in grouped(doc):
        if title:
            ticks.append((y, title, True))
            y += 0.9
        centre[fam["family"]] = y
        ticks.append((y, f"{fam['family']}\n{fam['strength']}", False))
        y += 1.0
    return ticks, centre


def plot(doc: dict[str, Any], path: str) -> None:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.patches import Patch

    from .environment import describe

    idx = Index(doc)
    ticks, centre = _layout(doc)
    sizes = doc["message_sizes"]
    by_size = [f for f in doc["families"] if f["by_message_size"]] if len(sizes) > 1 else []
    band = ticks[-1][0] + 1 if ticks else 1.0
    head, foot = 1.65, 0.75  # inches for the titles and legend, and for the notes
    body = max(0.4 * band + 0.7, 6.4 if by_size else 2.5)
    width = 15.0
    label_room = 2.0  # inches for the family names
    fig = plt.figure(figsize=(width, head + body + foot))
    height = fig.get_figheight()
    top, bottom = 1 - head / height, foot / height
    left_edge = 0.72 if by_size else 0.985
    compared = any(f["peers"] for f in doc["families"])
    r = 0.24 if compared else 0.02  # the ratio columns
    bars = fig.add_gridspec(1, 7, width_ratios=[1, r, 1, r, 1, r, 0.75], wspace=0.04, left=label_room / width,
                            right=left_edge, top=top, bottom=bottom + 0.45 / height)

    small = sizes[0] if sizes else None
    panels = [("keygen", None, "key generations / s")]
    if small:
        panels += [("sign", small, f"signatures / s ({size_label(small)})"),
                   ("verify", small, f"verifications / s ({size_label(small)})")]
    axes = [fig.add_subplot(bars[0, 0])]
    axes += [fig.add_subplot(bars[0, i], sharey=axes[0]) for i in (2, 4, 6)]
    ratio_axes = [fig.add_subplot(bars[0, i], sharey=axes[0]) for i in (1, 3, 5)]
    for ax, rax, (op, size, title) in zip(axes, ratio_axes, panels):
        _rates_panel(ax, idx, doc, centre, op, size, title)
        _ratio_column(rax, idx, doc, centre, op, size, compared)
    for ax in axes[len(panels):3] + ratio_axes[len(panels):]:
        ax.axis("off")
    _sizes_panel(axes[3], doc, centre)
    _level_axis(axes, ticks, band)

    if by_size:
        right = fig.add_gridspec(2, 1, hspace=0.42, left=0.775, right=0.985, top=top, bottom=bottom + 0.45 / height)
        for row, (op, title) in enumerate((("sign", "signing"), ("verify", "verification"))):
            _throughput_panel(fig.add_subplot(right[row, 0]), idx, sizes, by_size, op, title, legend=row)

    libs = [lib for lib in LIBRARY_COLOURS if any(lib in idx.libraries(f["family"]) for f in doc["families"])]
    handles = [Patch(color=_colour(lib), label=lib) for lib in libs]
    handles.append(Patch(facecolor="#a0aec0", hatch="////", edgecolor="white",
                         label=f"rounds stray beyond ±{UNSTEADY:.0%}"))
    handles += [Patch(color=c, label=w.replace("_", " ")) for w, c in SIZE_COLOURS.items()]
    fig.legend(handles=handles, loc="upper center", ncol=len(handles), fontsize=9, frameon=False,
               bbox_to_anchor=(0.5, 1 - 0.9 / height), handlelength=1.5, columnspacing=1.2)

    b = doc["budget"]
    fig.text(0.5, 1 - 0.12 / height,
             f"kelvarin bench: operations per second from Python, median of {doc['rounds']} interleaved rounds, "
             f"CPU time of the measuring thread", ha="center", va="top", fontsize=12.5, fontweight="bold")
    fig.text(0.5, 1 - 0.45 / height,
             f"{describe(doc['machine'])}; {b['seconds_per_figure']:g} s of CPU time per figure; whiskers: lowest and "
             f"highest round; {doc['date']}\n{libraries_line(doc)}", ha="center", va="top", fontsize=9,
             color="#2d3748", linespacing=1.4)
    fig.text(label_room / width, 0.12 / height, _notes(doc), ha="left", va="bottom", fontsize=9, linespacing=1.4)
    fig.savefig(path, dpi=100)
    plt.close(fig)


def _log_axis(ax, lo: float, hi: float, label: str) -> None:
    from matplotlib.ticker import FuncFormatter, NullFormatter

    ax.set_xscale("log")
    ax.set_xlim(lo, hi)
    ax.xaxis.set_major_formatter(FuncFormatter(lambda v, _: fmt(v)))
    ax.xaxis.set_minor_formatter(NullFormatter())
    ax.set_xlabel(label, fontsize=8.5)
    ax.tick_params(axis="x", labelsize=8.5)
    ax.grid(axis="x", which="major", alpha=0.3)


def _rates_panel(ax, idx: Index, doc: dict[str, Any], centre: dict[str, float], op: str, size: int | None,
                 title: str) -> None:
    """One bar per library and family, whiskers from the lowest to the highest round."""
    stats = [s for f in doc["families"] for lib in idx.libraries(f["family"])
             if (s := idx.get(f["family"], op, size, lib))]
    lo, hi = _limits([s["min"] for s in stats] + [s["max"] for s in stats], 10)
    for fam in doc["families"]:
        prefix, libs = fam["family"], idx.libraries(fam["family"])
        h = 0.8 / len(libs)
        for n, lib in enumerate(libs):
            s = idx.get(prefix, op, size, lib)
            if s is None:
                continue
            y = centre[prefix] - 0.4 + h * (n + 0.5)
            ax.barh(y, s["median"] - lo, left=lo, height=h * 0.9, color=_colour(lib),
                    hatch="////" if unsteady(s) else None, edgecolor="white", linewidth=0)
            ax.errorbar(s["median"], y, xerr=[[s["median"] - s["min"]], [s["max"] - s["median"]]], fmt="none",
                        ecolor="#1a202c", elinewidth=0.8, capsize=1.5)
            ax.text(s["max"] * 1.15, y, fmt(s["median"]), va="center", fontsize=7.5, color="#1a202c")
    _log_axis(ax, lo, hi, "per second, log scale")
    ax.set_title(title, fontsize=10.5)


def _ratio_column(ax, idx: Index, doc: dict[str, Any], centre: dict[str, float], op: str, size: int | None,
                  compared: bool) -> None:
    """kelvarin's median over the fastest peer's, beside each family's bars."""
    ax.axis("off")
    if not compared:
        return
    ax.set_xlim(0, 1)
    ax.set_title("ours ÷\nfastest peer", fontsize=8, color="#4a5568")
    for fam in doc["families"]:
        r = idx.ratio(fam["family"], op, size)
        if r is not None:
            ax.text(0.5, centre[fam["family"]], f"{'~' if r[2] else ''}{r[0]:.2f}×", va="center", ha="center",
                    fontsize=9.5, fontweight="bold", color=BETTER if r[0] >= 1 else WORSE)


def _sizes_panel(ax, doc: dict[str, Any], centre: dict[str, float]) -> None:
    everything = [v for s in doc["sizes"].values() for v in s.values()]
    lo, hi = _limits(everything, 4)
    for fam in doc["families"]:
        for n, (what, colour) in enumerate(SIZE_COLOURS.items()):
            v = doc["sizes"][fam["family"]][what]
            y = centre[fam["family"]] - 0.4 + 0.8 / 3 * (n + 0.5)
            ax.barh(y, v - lo, left=lo, height=0.8 / 3 * 0.9, color=colour)
            ax.text(v * 1.15, y, fmt(v), va="center", fontsize=7.5, color="#1a202c")
    _log_axis(ax, lo, hi, "bytes, log scale")
    ax.set_title("sizes (bytes)", fontsize=10.5)


def _level_axis(axes, ticks: list[tuple[float, str, bool]], band: float) -> None:
    """Family names (with their strength) on the first panel, a shaded row for each security level."""
    first = axes[0]
    first.set_yticks([t[0] for t in ticks])
    first.set_yticklabels([t[1] for t in ticks])
    for label, (_, _, is_title) in zip(first.get_yticklabels(), ticks):
        label.set_fontsize(9.5 if is_title else 9)
        if is_title:
            label.set_fontweight("bold")
    first.tick_params(axis="y", length=0)
    for ax in axes[1:]:
        ax.tick_params(axis="y", left=False, labelleft=False)
    for ax in axes:
        for y, _, is_title in ticks:
            if is_title:
                ax.axhspan(y - 0.42, y + 0.42, color="#e2e8f0", zorder=0)
    first.set_ylim(band - 0.5, -0.55)


def _throughput_panel(ax, idx: Index, sizes: list[int], families: list[dict[str, Any]], op: str, title: str,
                      legend: int) -> None:
    """MB/s against message size, one colour per family, one line style per library."""
    from matplotlib.lines import Line2D
    from matplotlib.ticker import FuncFormatter, NullFormatter

    libs_seen: list[str] = []
    for k, fam in enumerate(families):
        colour = FAMILY_COLOURS[k % len(FAMILY_COLOURS)]
        for lib in idx.libraries(fam["family"]):
            pts = [(s, st) for s in sizes if (st := idx.get(fam["family"], op, s, lib))]
            if not pts:
                continue
            libs_seen += [lib] if lib not in libs_seen else []
            ax.errorbar([s for s, _ in pts], [st["median"] * s / 1e6 for s, st in pts],
                        yerr=[[(st["median"] - st["min"]) * s / 1e6 for s, st in pts],
                              [(st["max"] - st["median"]) * s / 1e6 for s, st in pts]],
                        color=colour, linestyle=LIBRARY_LINES.get(lib, "-"), linewidth=2.0 if lib == "kelvarin" else 1.3,
                        marker="o", markersize=3, capsize=2, elinewidth=0.8)
    ax.set_xscale("log", base=2)
    ax.set_yscale("log")
    ax.set_xticks(sizes)
    ax.set_xticklabels([size_label(s) for s in sizes], fontsize=8.5)
    ax.set_xlim(sizes[0] / 1.6, sizes[-1] * 1.6)
    ax.xaxis.set_minor_formatter(NullFormatter())
    ax.yaxis.set_major_formatter(FuncFormatter(lambda v, _: fmt(v)))
    ax.yaxis.set_minor_formatter(NullFormatter())
    ax.tick_params(axis="y", labelsize=8.5)
    ax.set_title(f"{title}: MB/s by message size", fontsize=10.5)
    ax.set_ylabel("MB/s, log scale", fontsize=8.5)
    ax.grid(which="major", alpha=0.3)
    if legend == 0:
        handles = [Line2D([], [], color=FAMILY_COLOURS[k % len(FAMILY_COLOURS)], linewidth=2, label=f["family"])
                   for k, f in enumerate(families)]
        ax.legend(handles=handles, loc="lower right", fontsize=8, title="family", title_fontsize=8, framealpha=0.9)
    else:
        handles = [Line2D([], [], color="#4a5568", linestyle=LIBRARY_LINES.get(lib, "-"),
                          linewidth=2.0 if lib == "kelvarin" else 1.3, label=lib) for lib in libs_seen]
        ax.legend(handles=handles, loc="lower right", fontsize=8, title="library", title_fontsize=8, framealpha=0.9,
                  handlelength=2.8)


def _notes(doc: dict[str, Any]) -> str:
    lines = []
    if any(f["peers"] for f in doc["families"]):
        lines.append("×: kelvarin's median divided by the fastest peer's (green: kelvarin faster; ~: one of the two "
                     f"figures strays beyond ±{UNSTEADY:.0%} over its rounds).")
    checks = doc["interop"]
    if checks:
        bad = [c for c in checks if not (c["ours_verified_by_peer"] and c["peers_verified_by_ours"]
                                         and c["tampered_rejected"])]
        verdict = (f"all {len(checks)} (family, peer) pairs verify each other's signatures both ways and refuse a "
                   "changed message" if not bad else
                   f"FAILED for {', '.join(c['family'] + ' / ' + c['peer'] for c in bad)} "
                   f"({len(checks) - len(bad)} of {len(checks)} pairs agree)")
        lines.append(f"Cross-verification: {verdict}.")
    skipped = [f"{s['library']} for {', '.join(s['families'])} ({s['reason'].split(' (')[0]})" for s in doc["skipped"]]
    if skipped:
        lines.append("Peers skipped: " + "; ".join(skipped) + ".")
    return "\n".join(lines)
