#!/usr/bin/env bash
# Configures (once) and builds into a build directory: everything, or only the targets named in
# NOWSTRIP_BUILD_TARGETS (and what they need).
#   scripts/build.sh [BUILD_DIR] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
read -ra targets <<<"${NOWSTRIP_BUILD_TARGETS:-all}"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
