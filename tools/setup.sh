#!/usr/bin/env bash
# Installs what a fresh machine lacks, then builds and installs kelvarin with its
# test and command-line extras. Safe to run again: it skips what is present.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}

missing=()
for pkg in libbearssl-dev libgtest-dev valgrind g++ make clang libclang-rt-14-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

command -v cmake >/dev/null 2>&1 && command -v ninja >/dev/null 2>&1 || $PY -m pip install -q cmake ninja
$PY -m pip install -q --disable-pip-version-check --root-user-action=ignore ".[test,cli]"
# `kelvarin bench --compare` and the cross-checks measure against the newest
# `cryptography`, not whatever release the machine happens to carry.
$PY -m pip install -q --disable-pip-version-check --root-user-action=ignore --upgrade cryptography
