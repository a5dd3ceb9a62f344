# Sourced by the CI lanes: the Debian archive and suite that this machine's own
# apt sources name (deb822 files or one-line lists), so no host is written into
# the project. Sets KV_DEBIAN_URI and KV_DEBIAN_SUITE.
kv_debian_archive() {
  local f uri="" suite=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # First stanza with a Debian archive (not the security one) and a plain suite.
    read -r uri suite < <(awk '
      BEGIN { RS = ""; FS = "\n" }
      {
        u = ""; s = ""; t = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/)   { sub(/^URIs:[ \t]*/, "", $i); split($i, a, /[ \t]+/); u = a[1] }
          if ($i ~ /^Suites:/) { sub(/^Suites:[ \t]*/, "", $i); split($i, a, /[ \t]+/); s = a[1] }
          if ($i ~ /^Types:/)  { t = $i }
        }
        if (t ~ /deb/ && u != "" && u !~ /security/ && s !~ /-/) { print u, s; exit }
      }' "$f") || true
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ]; then
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      read -r uri suite < <(awk '$1 == "deb" {
          i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
          if ($i !~ /security/ && $(i + 1) !~ /-/) { print $i, $(i + 1); exit } }' "$f") || true
      [ -n "$uri" ] && break
    done
  fi
  if [ -z "$uri" ]; then
    echo "no Debian archive found in this machine's apt sources" >&2
    return 1
  fi
  KV_DEBIAN_URI=${uri%/}
  KV_DEBIAN_SUITE=$suite
}
