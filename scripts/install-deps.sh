#!/usr/bin/env bash
# Installs everything the station needs to build, run and test (Debian, as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev
  qt6-image-formats-plugins
  libexif-dev libjpeg-dev
  libopencv-objdetect-dev libopencv-imgproc-dev opencv-data
  python-matplotlib-data
  libzint-dev
  locales
  sqlite3 openssl curl lftp python3 fonts-dejavu-core
  libbenchmark-dev
  libvips-tools
  clang-14 libclang-rt-14-dev
  dbus-daemon
  xvfb xdotool imagemagick x11-utils openbox
)
# scripts/bench.sh adds the peers its figures are compared with.
if [ -n "${WITH_BENCH_PEERS:-}" ]; then
  PACKAGES+=(vsftpd libmagickwand-dev libvips-dev)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi
