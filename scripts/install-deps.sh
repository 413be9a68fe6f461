#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need. Quiet and quick
# when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libsqlite3-dev libsdl2-mixer-dev
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  fonts-wqy-zenhei
  dbus python3 python3-dbusmock liblnk-utils libjemalloc2
  xvfb x11-utils time valgrind
  xdotool openbox at-spi2-core python3-gi gir1.2-atspi-2.0 python3-xlib python3-dbus
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
