#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless. Under CI=true warnings are errors.
#   scripts/test.sh [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
werror=OFF
[ "${CI:-}" = true ] && werror=ON
build=${NOWSTRIP_BUILD_DIR:-build}
scripts/build.sh "$build" -DNOWSTRIP_WERROR=$werror ${NOWSTRIP_CMAKE_ARGS:-}
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure "$@"
