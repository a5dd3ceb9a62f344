#!/usr/bin/env bash
# Linux aarch64 lane, run on an x86-64 machine under qemu-user (no binfmt_misc:
# registering it would change the whole machine, so every aarch64 program is
# started through qemu-aarch64-static explicitly):
#   python  the aarch64 wheel (made by `make dist`, tools/lanes/dist.sh) is
#           installed with pip into a fresh venv of Debian 12's arm64 CPython
#           and pytest runs there against it, from outside the source tree:
#           the smoke suite (`-m smoke`) or the whole suite;
#   cpp     the C++ tests, cross-built with cmake/toolchains/aarch64-linux-gnu.cmake
#           in BUILD_DIR, run by ctest through qemu-aarch64-static (all, or
#           the one executable TEST).
#
# The arm64 interpreter lives in a minimal Debian tree made by
# `debootstrap --foreign` (its second stage would need binfmt_misc): every
# downloaded .deb is unpacked with dpkg -x, and /usr/bin/python3.11 becomes a
# small static x86-64 launcher that execs qemu-aarch64-static on the real
# interpreter, so that tests which start `sys.executable` work too. The tree is
# cached under $KV_CACHE/aarch64 (default /var/cache/kelvarin/aarch64) and
# rebuilt when absent; pytest and cryptography come from PyPI into each fresh
# venv (pip's cache lives in the tree), which is removed after the run. The tree runs in a private mount
# namespace (/proc, /dev/pts and the sources are mounted there only).
#
# Usage: tools/lanes/aarch64.sh python WHEEL [smoke|full]
#        tools/lanes/aarch64.sh cpp BUILD_DIR [TEST]
# Runs as root (debootstrap, chroot, mount); installs what it needs with apt.
set -euo pipefail
cd "$(dirname "$0")/../.."
SRC=$PWD
JOBS=${JOBS:-2}
CACHE=${KV_CACHE:-/var/cache/kelvarin}/aarch64
ROOT=$CACHE/bookworm-arm64
SUITE=bookworm
. tools/lanes/apt.sh
. tools/lanes/debian-archive.sh
export DEBIAN_FRONTEND=noninteractive
step() { echo "== aarch64 lane: $* ($(date -u +%T))"; }

[ "$(id -u)" -eq 0 ] || { echo "aarch64 lane: needs root (debootstrap, chroot)" >&2; exit 1; }

# Each run's venv is its own (/opt/kv-PID), so two runs may share the tree.
VENV=/opt/kv-$$
in_tree() {  # in_tree CMD...: run inside the arm64 tree with /proc, /dev/pts and the sources mounted
  unshare --mount --propagation private -- bash -euo pipefail -c '
    root=$1; src=$2; venv=$3; shift 3
    mkdir -p "$root/proc" "$root/src" "$root/dev/pts"
    mount -t proc proc "$root/proc"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    [ -e "$root/dev/ptmx" ] || touch "$root/dev/ptmx"
    mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
    for d in null zero full random urandom tty; do
      [ -e "$root/dev/$d" ] || touch "$root/dev/$d"
      mount --bind "/dev/$d" "$root/dev/$d"
    done
    mount --bind -o ro "$src" "$root/src"
    # The environment is set before chroot: the tree holds no x86-64 env or
    # shell, and its own run only under qemu. Inside, the working folder is /.
    chroot=$(command -v chroot)
    exec env -i PATH=$venv/bin:/usr/bin:/bin HOME=/root LANG=C.UTF-8 PYTHONDONTWRITEBYTECODE=1 \
      KV_EMULATED=qemu-user "$chroot" "$root" "$@"' lane "$ROOT" "$SRC" "$VENV" "$@"
}

make_tree() {
  kv_apt_install debootstrap qemu-user-static gcc libc6-dev
  kv_debian_archive
  step "building a Debian $SUITE arm64 tree from $KV_DEBIAN_URI in $ROOT"
  rm -rf "$ROOT"
  mkdir -p "$CACHE"
  debootstrap --foreign --arch=arm64 --variant=minbase \
    --include=python3,python3-venv,python3-pip,ca-certificates "$SUITE" "$ROOT" "$KV_DEBIAN_URI"
  # The second stage (maintainer scripts) would need aarch64 programs to run
  # without qemu in front: the packages are unpacked instead.
  local deb
  for deb in "$ROOT"/var/cache/apt/archives/*.deb; do dpkg -x "$deb" "$ROOT"; done
  rm -f "$ROOT"/var/cache/apt/archives/*.deb
  cp /usr/bin/qemu-aarch64-static "$ROOT/usr/bin/"
  # The launcher: an x86-64 static program in place of the interpreter, which
  # execs qemu on the real one and hands it the name it was started by (so a
  # venv's bin/python finds its pyvenv.cfg).
  local real=/usr/bin/python3.11
  mv "$ROOT$real" "$ROOT$real.aarch64"
  cat > "$CACHE/launcher.c" <<C
#include <stdio.h>
#include <unistd.h>
int main(int argc, char **argv) {
    char *args[argc + 4];
    args[0] = "/usr/bin/qemu-aarch64-static";
    args[1] = "-0";
    args[2] = argv[0];
    args[3] = "$real.aarch64";
    for (int i = 1; i <= argc; ++i) args[i + 3] = argv[i];
    execv(args[0], args);
    perror(args[0]);
    return 127;
}
C
  gcc -static -O2 -o "$ROOT$real" "$CACHE/launcher.c"
  # What the skipped second stage and the packages' scripts would have set up.
  cp /etc/ssl/certs/ca-certificates.crt "$ROOT/etc/ssl/certs/ca-certificates.crt"
  cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
  local f
  for f in passwd group; do
    [ -s "$ROOT/etc/$f" ] || cp "$ROOT/usr/share/base-passwd/$f.master" "$ROOT/etc/$f"
  done
  mkdir -p "$ROOT/tmp" && chmod 1777 "$ROOT/tmp"
  # The packages' scripts would have compiled the standard library.
  in_tree python3 -m compileall -q -j0 /usr/lib/python3.11 >/dev/null || true
  in_tree python3 -c 'import platform, sys; print("aarch64 lane:", sys.version.split()[0], platform.machine())'
  touch "$ROOT/.kv-ready"
}

python_lane() {  # python_lane WHEEL MODE
  local wheel mode=${2:-smoke} sel=()
  wheel=$(realpath "$1")
  [ -f "$ROOT/.kv-ready" ] || make_tree
  kv_apt_install qemu-user-static
  cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
  local drop=$ROOT/tmp/wheel-$$
  trap "rm -rf '$ROOT$VENV' '$drop'" EXIT
  rm -rf "$ROOT$VENV" "$drop" && mkdir -p "$drop"
  cp "$wheel" "$drop/"
  step "a fresh venv of the tree's CPython: pip install $(basename "$wheel") pytest cryptography"
  # The venv gets no pip of its own (ensurepip is slow under emulation): the
  # tree's pip, run by the tree's interpreter, installs into its site-packages.
  in_tree python3 -m venv --without-pip "$VENV"
  in_tree /usr/bin/python3 -m pip install -q --disable-pip-version-check --break-system-packages \
    --target "$VENV/lib/python3.11/site-packages" \
    --only-binary cryptography "${drop#"$ROOT"}/$(basename "$wheel")" "pytest>=8" "cryptography>=45"
  in_tree python -c 'import kelvarin, platform; print("aarch64 lane:", platform.machine(), kelvarin.__file__)'
  [ "$mode" = smoke ] && sel=(-m smoke)
  step "Python suite ($mode) under qemu-user"
  # From outside the source tree (the working folder is the tree's /): the
  # module is the installed wheel's.
  in_tree python -m pytest -p no:cacheprovider "${sel[@]}" /src/tests/python
}

cpp_lane() {  # cpp_lane BUILD_DIR [TEST]: every test, or the one executable TEST
  local build only=${2:-}
  build=$(realpath -m "$1")
  kv_apt_install g++-aarch64-linux-gnu qemu-user-static libbearssl-dev:arm64 libgtest-dev:arm64 cmake ninja-build
  step "C++ tests, cross-built in $build"
  cmake -S "$SRC" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/toolchains/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON -DKV_MODULE=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Python=ON >/dev/null
  if [ -n "$only" ]; then
    cmake --build "$build" -j"$JOBS" --target "$only"
    step "C++ test $only under qemu-aarch64-static"
    (cd "$build" && ctest -j"$JOBS" --output-on-failure --no-tests=error -R "^${only}\$")
  else
    cmake --build "$build" -j"$JOBS"
    step "C++ tests under qemu-aarch64-static (ctest)"
    (cd "$build" && ctest -j"$JOBS" --output-on-failure --no-tests=error)
  fi
}

case ${1:-} in
  python) python_lane "$2" "${3:-smoke}" ;;
  cpp) cpp_lane "${2:-build-aarch64}" "${3:-}" ;;
  *) echo "usage: $0 python WHEEL [smoke|full] | cpp BUILD_DIR [TEST]" >&2; exit 2 ;;
esac
