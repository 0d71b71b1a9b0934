#!/usr/bin/env bash
# Installs what is needed, builds, and starts the station.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/bin/Tessel ]; then
  exec build/bin/Tessel "$@"
fi
echo "Everything is built into build/bin; the station program itself is not part of this build yet."
