#!/usr/bin/env bash
# Installs what is needed, builds, and starts the station.
# HEADLESS=1 runs it without a display, on an offscreen screen of 1280 x 1024
# (HEADLESS_SCREEN=1680x1050 for the wide one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/bin/Tessel ]; then
  if [ "${HEADLESS:-0}" = 1 ]; then
    export QT_QPA_PLATFORM="offscreen:configfile=$PWD/scripts/headless/screen-${HEADLESS_SCREEN:-1280x1024}.json"
  fi
  exec build/bin/Tessel "$@"
fi
echo "Everything is built into build/bin; the station program itself is not part of this build yet."
