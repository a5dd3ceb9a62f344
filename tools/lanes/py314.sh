#!/usr/bin/env bash
# CPython 3.14 lane: the stable-ABI wheel built on this machine (by the host's
# CPython, tag cp311-abi3) is installed into a real CPython 3.14 and the whole
# Python suite runs against it.
#
# The interpreter comes from a minimal Debian unstable tree (debootstrap) made
# from the archive that this machine's apt sources name. The tree, its venv and
# the venv's test dependencies are cached under $KV_CACHE (default
# /var/cache/kelvarin) and rebuilt when absent. Runs as root (debootstrap,
# chroot; /proc, /dev/pts and the sources are mounted in a private mount
# namespace that vanishes with the lane).
#
# Before that, abi3audit checks that the wheel uses nothing outside the stable ABI.
# Usage: PYTHON=python3 tools/lanes/py314.sh WHEEL
set -euo pipefail
cd "$(dirname "$0")/../.."
SRC=$PWD
WHEEL=$(realpath "$1")
PY=${PYTHON:-python3}
CACHE=${KV_CACHE:-/var/cache/kelvarin}
ROOT=$CACHE/sid-py314
. tools/lanes/debian-archive.sh
. tools/lanes/abi3audit.sh
export DEBIAN_FRONTEND=noninteractive

[ "$(id -u)" -eq 0 ] || { echo "py314 lane: needs root (debootstrap, chroot)" >&2; exit 1; }

in_tree() {  # in_tree CMD...: run inside the tree with /proc and the sources mounted
  unshare --mount --propagation private -- bash -euo pipefail -c '
    root=$1; src=$2; shift 2
    mkdir -p "$root/proc" "$root/src"
    mount -t proc proc "$root/proc"
    # Terminals (the tool tests its progress bar on one): a private devpts.
    mkdir -p "$root/dev/pts"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    [ -e "$root/dev/ptmx" ] || touch "$root/dev/ptmx"
    mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
    mount --bind "$src" "$root/src"
    exec chroot "$root" /usr/bin/env -i PATH=/opt/py314/bin:/usr/bin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
      PYTHONDONTWRITEBYTECODE=1 "$@"' lane "$ROOT" "$SRC" "$@"
}

if [ ! -f "$ROOT/.kv-ready" ]; then
  command -v debootstrap >/dev/null 2>&1 || {
    apt-get update -q && apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends debootstrap; }
  kv_debian_archive
  echo "py314 lane: building a Debian sid tree from $KV_DEBIAN_URI in $ROOT"
  rm -rf "$ROOT"
  mkdir -p "$CACHE"
  debootstrap --variant=minbase sid "$ROOT" "$KV_DEBIAN_URI"
  # The unstable suite's Release file may be reported expired on a snapshot mirror.
  echo 'Acquire::Check-Valid-Until "false";' > "$ROOT/etc/apt/apt.conf.d/99kelvarin"
  cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
  in_tree apt-get update -q
  in_tree apt-get install -y -q --no-install-recommends python3.14 python3.14-venv binutils ca-certificates
  # pip inside the tree checks certificates against the host's bundle.
  cp /etc/ssl/certs/ca-certificates.crt "$ROOT/etc/ssl/certs/ca-certificates.crt"
  in_tree python3.14 -m venv /opt/py314
  in_tree /opt/py314/bin/python -m pip install -q --disable-pip-version-check pytest cryptography matplotlib
  touch "$ROOT/.kv-ready"
fi

# The wheel uses nothing outside the stable ABI of CPython 3.11.
kv_abi3audit "$WHEEL"

# The same wheel on the host's CPython (3.11 in CI): when the module that
# `make test` installed is byte for byte the wheel's, its suite already ran on
# this binary; otherwise the suite runs here on the wheel's files.
same=$("$PY" - "$WHEEL" <<'PYCMP'
import hashlib, importlib.util, sys, zipfile
spec = importlib.util.find_spec("kelvarin")
with zipfile.ZipFile(sys.argv[1]) as z:
    name = next(n for n in z.namelist() if n.startswith("kelvarin.") and n.endswith(".so"))
    ours = hashlib.sha256(z.read(name)).hexdigest()
theirs = hashlib.sha256(open(spec.origin, "rb").read()).hexdigest() if spec and spec.origin else ""
print("yes" if ours == theirs else "no")
PYCMP
)
if [ "$same" = yes ]; then
  echo "py314 lane: the host's installed module ($("$PY" -c 'import sys; print(sys.version.split()[0])')) is this wheel's binary"
else
  echo "py314 lane: running the Python suite on the host's CPython against the wheel's files"
  tmp=$(mktemp -d)
  "$PY" -m pip install -q --disable-pip-version-check --no-deps --target "$tmp" "$WHEEL"
  PYTHONPATH=$tmp "$PY" -m pytest -p no:cacheprovider tests/python
  rm -rf "$tmp"
fi

cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
mkdir -p "$ROOT/tmp/wheel"
rm -f "$ROOT"/tmp/wheel/*.whl
cp "$WHEEL" "$ROOT/tmp/wheel/"
in_tree python -m pip install -q --disable-pip-version-check "/tmp/wheel/$(basename "$WHEEL")[test]"
in_tree python -m pip install -q --disable-pip-version-check --force-reinstall --no-deps "/tmp/wheel/$(basename "$WHEEL")"
in_tree python -c 'import sys, kelvarin; print("py314 lane:", sys.version.split()[0], kelvarin.__file__)'
in_tree bash -c 'cd /src && python -m pytest -p no:cacheprovider tests/python'
