# Sourced by the build and test scripts: the build folder for $SANITIZE.
# Plain builds go to build/; SANITIZE=address,undefined to build-address-undefined/,
# SANITIZE=thread to build-thread/, SANITIZE=fuzzer to build-fuzzer/ (clang,
# the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer), so
# each keeps its own objects.
SANITIZE="${SANITIZE:-}"
CMAKE_COMPILERS=()
BUILD_TARGETS=()
if [ -n "$SANITIZE" ]; then
  BUILD_DIR="build-${SANITIZE//,/-}"
  DEFAULT_BUILD_TYPE=RelWithDebInfo
else
  BUILD_DIR=build
  DEFAULT_BUILD_TYPE=Release
fi
# BUILD_ONLY=<target> builds that target alone (start.sh: what the station runs).
if [ -n "${BUILD_ONLY:-}" ]; then
  BUILD_TARGETS=(--target "$BUILD_ONLY")
fi
if [ "$SANITIZE" = fuzzer ]; then
  CMAKE_COMPILERS=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
  # Only the fuzz programs and what they load are built with the engine.
  BUILD_TARGETS=(--target tessel_fuzz)
fi
