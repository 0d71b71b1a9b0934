#!/usr/bin/env bash
# Builds the station and the journey driver and runs the operator's day at
# both screen sizes; the pictures of every scene are listed at the end, to
# be looked at: tests/journey/run-journey.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" -j"${JOBS:-3}" --target tst_journey
(cd "$build" && ctest -L journey --output-on-failure -j2)
ls "$build"/journey-shots/*.png
