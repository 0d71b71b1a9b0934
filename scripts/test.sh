#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite headless.
# SANITIZE=address,undefined or SANITIZE=thread runs it under those sanitizers,
# in a build folder of their own; SANITIZE=fuzzer builds the fuzz targets with
# the fuzzing engine and runs each over its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
source scripts/build-dir.sh
top=$(pwd)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:suppressions=$top/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$top/tests/sanitizers/ubsan.supp"
# Qt comes uninstrumented: its own hand-overs (the QtTest watchdog's wait
# condition among them) are invisible to the sanitizer and would be reported
# as races; only accesses made from the project's instrumented code count.
# Tests that start programs from a multi-threaded process keep running.
export TSAN_OPTIONS="ignore_noninstrumented_modules=1:die_after_fork=0:halt_on_error=0:second_deadlock_stack=1:suppressions=$top/tests/sanitizers/tsan.supp"
cd "$BUILD_DIR"
run=(ctest --output-on-failure -j"${JOBS:-$(nproc)}")
if [ "$SANITIZE" = thread ]; then
  # ThreadSanitizer's shadow memory does not fit every randomised layout.
  run=(setarch "$(uname -m)" -R "${run[@]}")
elif [ "$SANITIZE" = fuzzer ]; then
  run+=(-L fuzz)
fi
"${run[@]}"
