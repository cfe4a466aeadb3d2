#!/usr/bin/env bash
# Cost of one poller tick with 1, 10 and 50 fake MPRIS players on a private bus.
#   bench/media/run.sh [ticks]        (build dir: $NOWSTRIP_BUILD_DIR or build-bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${NOWSTRIP_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j2 --target bench_media_tick fake_mpris_player >/dev/null
"$build"/bin/bench_media_tick "$build"/bin/fake_mpris_player "${1:-200}"
