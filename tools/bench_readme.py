#!/usr/bin/env python3
"""Writes the README's performance figures from one `kelvarin bench --json` run.

    kelvarin bench --compare --json bench.json --plot bench.png
    python3 tools/bench_readme.py bench.json            # rewrites the block in README.md
    python3 tools/bench_readme.py bench.json --check    # exit 1 when README.md's block differs
    python3 tools/bench_readme.py bench.json --stdout   # prints the block only

The block is everything between the two marker lines below (markers included), which the README
carries once; the text around it is never touched. Its tables are the ones `kelvarin bench`
prints (kelvarin_cli.report), headed by the date, the machine, the libraries and the command.
"""

from __future__ import annotations

import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
START = "<!-- bench:start -->"
END = "<!-- bench:end -->"

sys.path.insert(0, str(ROOT / "python"))
from kelvarin_cli import report  # noqa: E402
from kelvarin_cli.environment import describe  # noqa: E402


def block(doc: dict) -> str:
    minutes = doc["duration_seconds"] / 60
    took = f"{minutes:.0f} min" if minutes >= 1 else f"{doc['duration_seconds']:.0f} s"
    head = [
        START,
        "<!-- Written by tools/bench_readme.py from a `kelvarin bench --json` run: edit neither by hand. -->",
        "",
        f"Measured on {doc['date'][:10]} with `{doc['command']}` (the run took {took}) on "
        f"{describe(doc['machine'])}. Libraries: {report.libraries_line(doc)}.",
        "",
        report.method(doc) + f" Budget: {doc['budget']['seconds_per_figure']:g} s of CPU time per figure.",
        "",
    ]
    return "\n".join(head) + "\n" + report.markdown(doc, environment=False) + "\n" + END


def replace(text: str, new_block: str) -> str:
    starts, ends = text.count(START), text.count(END)
    if starts != 1 or ends != 1:
        raise ValueError(f"the README must hold each marker once ({START} x{starts}, {END} x{ends})")
    before, rest = text.split(START)
    if END not in rest:
        raise ValueError(f"{END} comes before {START}")
    _, after = rest.split(END)
    return before + new_block + after


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("json", help="the file that `kelvarin bench --json` wrote")
    p.add_argument("readme", nargs="?", default=str(ROOT / "README.md"))
    mode = p.add_mutually_exclusive_group()
    mode.add_argument("--check", action="store_true", help="only compare; exit 1 when the block differs")
    mode.add_argument("--stdout", action="store_true", help="print the block instead of writing the README")
    args = p.parse_args(argv)

    with open(args.json, encoding="utf-8") as fh:
        new_block = block(json.load(fh))
    if args.stdout:
        print(new_block)
        return 0
    path = Path(args.readme)
    text = path.read_text(encoding="utf-8")
    try:
        updated = replace(text, new_block)
    except ValueError as exc:
        print(f"bench_readme: {path}: {exc}", file=sys.stderr)
        return 2
    if args.check:
        if updated != text:
            print(f"bench_readme: {path}: the performance block differs from {args.json}", file=sys.stderr)
            return 1
        return 0
    if updated != text:
        path.write_text(updated, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
