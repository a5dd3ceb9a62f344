# Sourced by the CI lanes: kv_abi3audit WHEEL checks with abi3audit that the
# wheel's extension uses nothing outside the stable ABI its tag claims.
# abi3audit is installed once, apart from any interpreter's site-packages, under
# $KV_CACHE (default /var/cache/kelvarin).
kv_abi3audit() {
  local py=${PYTHON:-python3} dir=${KV_CACHE:-/var/cache/kelvarin}/abi3audit
  if [ ! -d "$dir" ]; then
    rm -rf "$dir.tmp"
    mkdir -p "$(dirname "$dir")"
    "$py" -m pip install -q --disable-pip-version-check --target "$dir.tmp" abi3audit
    mv "$dir.tmp" "$dir"
  fi
  PYTHONPATH=$dir "$py" -m abi3audit --strict --verbose "$1"
}
