#!/usr/bin/env bash
# Takes a screenshot of the station under a virtual display, for looking at
# the window as an operator would: scripts/screenshot-station.sh [WxH] [out.png]
# Uses a throw-away home so no real data is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-1280x1024}"
out="${2:-/tmp/tessel-${size}.png}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
  build/bin/Tessel & pid=$!
  for i in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Tessel\""; then break; fi
    sleep 0.1
  done
  sleep 3
  import -window root "'"$out"'"
  kill $pid; wait $pid || true'
echo "$out"
