#!/usr/bin/env bash
# Configures and builds everything into build/ (programs and plug-ins in build/bin).
# With SANITIZE=address,undefined or SANITIZE=thread the same build goes into a
# folder of its own with those sanitizers; SANITIZE=fuzzer builds the fuzz
# targets with clang into build-fuzzer/ (see scripts/build-dir.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-dir.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-$DEFAULT_BUILD_TYPE}" \
  -DTESSEL_SANITIZE="$SANITIZE" "${CMAKE_COMPILERS[@]}"
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" "${BUILD_TARGETS[@]}"
