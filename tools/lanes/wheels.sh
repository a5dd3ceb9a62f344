#!/usr/bin/env bash
# The Linux wheels of `make dist`, each installed with pip into a clean
# interpreter of its own architecture, where the smoke suite (pytest -m smoke:
# the module's surface, every family's round trip and known answers) runs
# against the installed module from outside the source tree:
#   x86-64   a fresh venv of this machine's CPython;
#   aarch64  a fresh venv of Debian 12's arm64 CPython under qemu-user
#            (tools/lanes/aarch64.sh).
# Usage: tools/lanes/wheels.sh [DIST_DIR]   (default dist)
set -euo pipefail
cd "$(dirname "$0")/../.."
SRC=$PWD
DIST=$(realpath "${1:-dist}")
PY=${PYTHON:-python3}
step() { echo "== wheels: $* ($(date -u +%T))"; }

one() {  # the one file matching a pattern, or an error
  local found=("$@")
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || { echo "expected one wheel, found: ${found[*]}" >&2; exit 1; }
  echo "${found[0]}"
}
X86=$(one "$DIST"/kelvarin-*-cp311-abi3-manylinux_2_*_x86_64.whl)
ARM=$(one "$DIST"/kelvarin-*-cp311-abi3-manylinux_2_*_aarch64.whl)

step "x86-64: $(basename "$X86") into a fresh venv"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$PY" -m venv "$tmp/venv"
"$tmp/venv/bin/python" -m pip install -q --disable-pip-version-check "$X86" "pytest>=8" "cryptography>=45"
cd "$tmp"
"$tmp/venv/bin/python" - "$tmp/venv" <<'PYCHK'
import sys, kelvarin
assert kelvarin.__file__.startswith(sys.argv[1]), kelvarin.__file__
print("wheels: x86-64", sys.version.split()[0], kelvarin.__file__)
PYCHK
PYTHONDONTWRITEBYTECODE=1 "$tmp/venv/bin/python" -m pytest -p no:cacheprovider -m smoke "$SRC/tests/python"
cd "$SRC"

step "aarch64: $(basename "$ARM") into a fresh venv under qemu-user"
bash tools/lanes/aarch64.sh python "$ARM" smoke
