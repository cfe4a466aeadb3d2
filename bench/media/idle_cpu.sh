#!/usr/bin/env bash
# Whole-system CPU while idle: the program, the bus daemon and the players, with 1, 10 and 50 paused
# MPRIS players on a private bus, read from /proc over a window. Several programs can be compared
# in one run (e.g. an older build).
#   bench/media/idle_cpu.sh [-s SECONDS] [-f SETTINGS_JSON] BUILD_DIR [OTHER_NOWSTRIP...]
# BUILD_DIR holds bin/nowstrip and bin/fake_mpris_player; each program runs headless (offscreen),
# or on the X server in $DISPLAY with NOWSTRIP_BENCH_PLATFORM=xcb. -f: each copy starts on that
# settings file (options on), else on none (the defaults).
set -euo pipefail
seconds=30
settings=
while [ $# -gt 0 ]; do
  case $1 in
    -s) seconds=$2; shift 2 ;;
    -f) settings=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
build=$(cd "$1" && pwd); shift
programs=("$build/bin/nowstrip" "$@")
fake=$build/bin/fake_mpris_player
source "$(dirname "$0")/../common.sh"

printf '%-40s %7s %9s %9s %9s %9s\n' program players program% daemon% players% total%
for program in "${programs[@]}"; do
  for n in 1 10 50; do
    dir=$(mktemp -d)
    start_private_bus "$dir"
    daemon=$bus_daemon
    "$fake" --name bench --status Paused --count "$n" >"$dir/fake.out" </dev/null &
    players=$!
    for _ in $(seq 100); do grep -q ready "$dir/fake.out" 2>/dev/null && break; sleep 0.1; done
    # A copy of its own, so no settings file lands beside the real one.
    cp "$program" "$dir/nowstrip"
    [ -n "$settings" ] && cp "$settings" "$dir/settings.json"
    QT_QPA_PLATFORM=${NOWSTRIP_BENCH_PLATFORM:-offscreen} "$dir/nowstrip" >/dev/null 2>&1 &
    app=$!
    sleep 3 # start-up and the first reads are not idle
    a0=$(ticks $app); d0=$(ticks $daemon); p0=$(ticks $players)
    sleep "$seconds"
    a1=$(ticks $app); d1=$(ticks $daemon); p1=$(ticks $players)
    kill $app $players $daemon 2>/dev/null; wait $app $players $daemon 2>/dev/null || true
    pct() { percent "$1" "$seconds"; }
    printf "%-40s %7d %9s %9s %9s %9s\n" "$(basename "$(dirname "$(dirname "$program")")")/$(basename "$program")" "$n" "$(pct $((a1 - a0)))" \
      "$(pct $((d1 - d0)))" "$(pct $((p1 - p0)))" "$(pct $((a1 - a0 + d1 - d0 + p1 - p0)))"
    rm -rf "$dir"
  done
done
