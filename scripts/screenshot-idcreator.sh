#!/usr/bin/env bash
# Pictures of the ID-photo layout creator under a virtual display, one per
# state, for looking at them as an operator would:
#   scripts/screenshot-idcreator.sh [WxH] [out-folder]
# Each state runs IDCreatorHost with its steps and --hold, waits for the
# dialog (or its box) to paint, takes the screen and ends the host.
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-1280x1024}"
out="${2:-/tmp/tessel-idcreator}"
mkdir -p "$out"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
export TESSEL_PROGRAM_DIR="$PWD/build/bin"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
display=":${IDCREATOR_DISPLAY:-50}"
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$home"' EXIT
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

shot() { # shot NAME host-arguments...
  local name="$1"; shift
  build/bin/IDCreatorHost "$@" --hold >/dev/null 2>&1 &
  local host=$!
  # The dialog is up once its window is mapped; give it a moment to paint.
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name . >/dev/null 2>&1 && break; sleep 0.1
  done
  sleep 1
  import -window root "$out/$name-$size.png"
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
}

base=(--set ID1Width=35 --set ID1Height=45 --set IDInterval=2)
shot new-4x6 "${base[@]}"
shot groups-2x4 "${base[@]}" --index ID1ComboBox=1
shot type1-split --record bLayoutType=1 "${base[@]}" --value verticalSlider=60
shot inches --index UnitComboBox=1 --set ID1Width=1.5 --set ID1Height=2 --set IDInterval=0.1
shot 6x9-11x30 --record bPaperSize=4 --set ID1Width=10 --set ID1Height=10 --index ID1ComboBox=6
shot print-area --record boUsePrintArea=1 --set ID1Width=35 --set ID1Height=45
shot portrait --record bOrientation=1 "${base[@]}"
shot box-initial-error --record bPrinterType=2 --answer Hold
shot box-over-scale "${base[@]}" --answer Hold --set ID1Width=400
shot box-10mm --set ID1Width=5 --answer Hold --focus-out ID1Width
shot box-values-cleaned "${base[@]}" --answer Hold --index UnitComboBox=1
# Conditions and groups.
passport=(--index RelativeComboBox=1 --set RelativeMax=36 --set RelativeMin=32
          --index AbsoluteComboBox=1 --set AbsoluteMax=5 --set AbsoluteMin=3)
shot passport-applied "${base[@]}" "${passport[@]}" --click ApplyBttn
shot ratio-kind "${base[@]}" --index AbsoluteComboBox=1 --index RelativeComboBox=6 --set RelativeMax=60 \
  --set RelativeMin=40
shot box-verdict "${base[@]}" --index RelativeComboBox=1 --set RelativeMax=30 --set RelativeMin=34 \
  --answer Hold --click ApplyBttn
shot box-save-question "${base[@]}" --index AbsoluteComboBox=1 --set AbsoluteMax=5 --set AbsoluteMin=3 \
  --answer Hold --click SaveBttn
touch "$home/plain"
shot box-save-failed --record strFolder="$home/plain/sub" "${base[@]}" --answer Hold --click SaveBttn
shot group-c --record bPaperSize=1 --set ID1Width=35 --set ID1Height=45 --value LayoutSlider=70 \
  --index ID1ComboBox=2 --click RightSelectGroupBttn --click RightSelectGroupBttn
# An inch layout saved, then opened.
mkdir -p "$home/saved"
build/bin/IDCreatorHost --record strFolder="$home/saved" --index UnitComboBox=1 --set ID1Width=1.5 \
  --set ID1Height=2 --set IDInterval=0.1 --index RelativeComboBox=1 --set RelativeMax=1.4 --set RelativeMin=1.2 \
  --index AbsoluteComboBox=1 --set AbsoluteMax=0.2 --set AbsoluteMin=0.1 --click ApplyBttn --click SaveBttn \
  >/dev/null 2>&1 || true
saved="$(ls "$home/saved"/*.kvs | head -1)"
shot opened-inches --record bOpenMode=1 --record strIDFile="$saved"
# Sheets as the station renders them (no display needed), each window
# filled with the portrait of python-matplotlib-data: the default sheet and a
# saved passport-like sheet of eight.
portrait=/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
build/bin/IDCreatorHost --render build/bin/Template/ID/P4x6/US/35x53mm/35x53_1x4.kvs "$out/sheet-default.png" \
  "$portrait" >/dev/null
mkdir -p "$home/passport"
build/bin/IDCreatorHost --record strFolder="$home/passport" "${base[@]}" "${passport[@]}" --click ApplyBttn \
  --click SaveBttn >/dev/null 2>&1 || true
build/bin/IDCreatorHost --render "$(ls "$home/passport"/*.kvs | head -1)" "$out/sheet-passport.png" "$portrait" \
  >/dev/null
ls "$out"/*-"$size".png "$out"/sheet-*.png
