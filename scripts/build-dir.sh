# Sourced by the build and test scripts: the build folder for $SANITIZE.
# Plain builds go to build/; SANITIZE=address,undefined to build-address-undefined/,
# SANITIZE=thread to build-thread/, so each keeps its own objects.
SANITIZE="${SANITIZE:-}"
if [ -n "$SANITIZE" ]; then
  BUILD_DIR="build-${SANITIZE//,/-}"
  DEFAULT_BUILD_TYPE=RelWithDebInfo
else
  BUILD_DIR=build
  DEFAULT_BUILD_TYPE=Release
fi
