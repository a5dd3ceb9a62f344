# Sourced by the CI lanes: kv_apt_install PKG... installs with apt-get what is
# missing (as root, or through sudo), without prompts. A package named PKG:arm64
# first adds the arm64 architecture to dpkg (multiarch), once.
kv_apt_install() {
  local missing=() p sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  # With a foreign architecture added, dpkg wants a multiarch package named
  # with its architecture: PKG is also looked up as PKG:<native>.
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || dpkg -s "$p:$(dpkg --print-architecture)" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  case " ${missing[*]}" in
    *:arm64*) dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64 ;;
  esac
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${missing[@]}"
}
