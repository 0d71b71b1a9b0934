#!/usr/bin/env bash
# Builds the fuzz targets with the fuzzing engine (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-fuzzer/) and runs one target for the
# given number of seconds over a working copy of its seed corpus.
#   scripts/fuzz.sh TARGET SECONDS [more libFuzzer options]
# Findings land in build-fuzzer/findings/TARGET/; new inputs in
# build-fuzzer/work-corpus/TARGET/ (the committed seeds stay as they are).
# FUZZ_JOBS (default 2) processes share the time (CPU time is about
# FUZZ_JOBS x SECONDS); FUZZ_NO_BUILD=1 runs
# what is built (for several runs at once after one build).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
export SANITIZE=fuzzer
if [ "${FUZZ_NO_BUILD:-}" != 1 ]; then
  bash scripts/build.sh
fi
source scripts/build-dir.sh
top=$(pwd)
bin="$top/$BUILD_DIR/fuzz/$target"
[ -x "$bin" ] || { echo "no fuzz target $target" >&2; exit 2; }
work="$top/$BUILD_DIR/work-corpus/$target"
findings="$top/$BUILD_DIR/findings/$target"
mkdir -p "$work" "$findings"
cp -n "$top/tests/fuzz/corpus/$target"/* "$work"/ 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen
export TESSEL_PROGRAM_DIR="$top/$BUILD_DIR/bin"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:suppressions=$top/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$top/tests/sanitizers/ubsan.supp"
jobs="${FUZZ_JOBS:-2}"
cd "$findings"
# Fork mode: a finding is kept and the run goes on for the whole time.
"$bin" -max_total_time="$seconds" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -rss_limit_mb=2048 -timeout=25 -artifact_prefix="$findings/" "$@" "$work"
