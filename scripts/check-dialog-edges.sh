#!/usr/bin/env bash
# The station's dialogs of one fixed size (warning, setting and its folder
# chooser, about, the work dialog's add-size dialog and photo picker) under a
# window manager: on a virtual display of each size given, with openbox
# framing the windows, each dialog's frame must be its border alone along the
# bottom edge (a resizable window gets a handle with grips there) and lie on
# the screen (tst_station_dialogs formEdgesUnderWindowManager).
# scripts/check-dialog-edges.sh [test program] [WxH ...]
# Without sizes: 1024x768, 1280x1024 and 1680x1050.
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/tests/bin/tst_station_dialogs
if [ $# -gt 0 ] && [ -x "$1" ]; then
  program="$1"
  shift
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1024x768 1280x1024 1680x1050)
failed=0
for size in "${sizes[@]}"; do
  echo "== ${size}"
  xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
    # The dialogs show once openbox manages the display: it says so by
    # writing into a pipe when it has started.
    ready="$(mktemp -u)"
    mkfifo "$ready"
    openbox --startup "sh -c \"echo up > $ready\"" >/dev/null 2>&1 & wm=$!
    read -r -t 30 _ < "$ready" || { echo "openbox did not start"; kill "$wm"; rm -f "$ready"; exit 1; }
    rm -f "$ready"
    rc=0
    QT_QPA_PLATFORM=xcb TESSEL_EXPECT_WINDOW_MANAGER=1 "$1" formEdgesUnderWindowManager || rc=$?
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    exit "$rc"' check-dialog-edges "$program" || failed=1
done
exit "$failed"
