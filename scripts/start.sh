#!/usr/bin/env bash
# Installs what is needed, builds, and starts the station.
# HEADLESS=1 runs it without a display, on an offscreen screen of 1280 x 1024
# (HEADLESS_SCREEN=1680x1050 for the wide one).
# A first start without a printer registers two stand-in printers first
# (scripts/first-start-printers.sh); TESSEL_NO_STAND_IN_PRINTERS=1 does not.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only what the station runs: the tests and benchmarks are scripts/test.sh's,
# which builds them later into the same build folder.
BUILD_ONLY=tessel_station_programs bash scripts/build.sh
if [ "${HEADLESS:-0}" = 1 ]; then
  export QT_QPA_PLATFORM="offscreen:configfile=$PWD/scripts/headless/screen-${HEADLESS_SCREEN:-1280x1024}.json"
fi
# A refused registration (a station already running, say) is said on the
# terminal and does not keep the station from starting.
bash scripts/first-start-printers.sh || true
exec build/bin/Tessel "$@"
