#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless. Under CI=true warnings are errors.
#   scripts/test.sh [ctest options...]
# The tests run side by side, NOWSTRIP_TEST_JOBS at a time (default 3): each real-X test has an X
# server and a bus of its own, and the few that share something take a lock (RESOURCE_LOCK).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
werror=OFF
[ "${CI:-}" = true ] && werror=ON
build=${NOWSTRIP_BUILD_DIR:-build}
read -ra cmake_args <<<"${NOWSTRIP_CMAKE_ARGS:-}"
scripts/build.sh "$build" -DNOWSTRIP_WERROR=$werror "${cmake_args[@]}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${NOWSTRIP_TEST_JOBS:-3}" "$@"
