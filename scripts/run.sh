#!/usr/bin/env bash
# Sets up, builds and starts the overlay. Its settings.json lives beside the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# the program alone: the tests and benchmarks need more packages (scripts/setup.sh --tests)
cmake --build build -j"$(nproc)" --target nowstrip
exec build/bin/nowstrip "$@"
