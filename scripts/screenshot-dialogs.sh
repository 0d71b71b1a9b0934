#!/usr/bin/env bash
# Pictures of the station's shared dialogs (warning, restore-job, printer
# list entries, message box) under a virtual display, for looking at them as
# an operator would: scripts/screenshot-dialogs.sh [WxH] [out-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-1280x1024}"
out="${2:-/tmp/tessel-dialogs}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
export TESSEL_PROGRAM_DIR="$PWD/build/bin"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 ${size}x24" build/tools/bin/StationShots "$out"
ls "$out"/*-"$size".png
