"""Smallest Python thread stack (threading.stack_size, 8 KiB steps) with which
each operation of each family succeeds, each run in a child process.

Usage: python tools/min_thread_stack.py [family ...]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))
from conftest import FAMILY_TABLE  # noqa: E402
from test_thread_stack import run_in_thread  # noqa: E402

STEP = 8 * 1024


def smallest(prefix, op, lo=32 * 1024, hi=512 * 1024):
    """Least multiple of STEP in (lo, hi] that works (lo assumed to fail)."""
    if run_in_thread(prefix, [op], hi)[:2] != (0, "ok"):
        return None
    while hi - lo > STEP:
        mid = (lo + hi) // 2 // STEP * STEP
        if run_in_thread(prefix, [op], mid)[:2] == (0, "ok"):
            hi = mid
        else:
            lo = mid
    return hi


def main():
    names = sys.argv[1:] or [row[0] for row in FAMILY_TABLE]
    print("| family | keypair | sign | verify |")
    print("|---|---|---|---|")
    for prefix in names:
        cells = []
        for op in ("keypair", "sign", "verify"):
            s = smallest(prefix, op)
            cells.append("> 512 KiB" if s is None else f"{s // 1024} KiB")
        print(f"| {prefix} | " + " | ".join(cells) + " |", flush=True)


if __name__ == "__main__":
    main()
