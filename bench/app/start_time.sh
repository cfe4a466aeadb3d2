#!/usr/bin/env bash
# Start to a mapped window of the real program under Xvfb, with a working session bus and with a
# stopped one (its daemon SIGSTOPped, as a hung daemon is), on a private bus. Several programs can
# be compared in one run (e.g. an older build).
#   bench/app/start_time.sh [-n RUNS] [-b working|stopped] PROGRAM...
# (needs Xvfb, xdotool, dbus-daemon). -b measures with that bus alone; a start that shows no window
# within 120 s counts -1.
# Runs itself under tests/app/with_xvfb.sh when no display is set.
set -euo pipefail
runs=5
buses=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    -b) buses+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
[ ${#buses[@]} -gt 0 ] || buses=(working stopped)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../../tests/app/with_xvfb.sh" "$here/start_time.sh" -n "$runs" \
    $(printf -- '-b %s ' "${buses[@]}") "$@"
fi
source "$here/../common.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start_to_window <program copy>: ms from the start to a visible window (-1: none in 120 s).
start_to_window() {
  local started app shown=-1
  started=$(now_ms)
  "$1" >/dev/null 2>&1 &
  app=$!
  while [ $(($(now_ms) - started)) -lt 120000 ]; do
    if xdotool search --onlyvisible --class nowstrip >/dev/null 2>&1; then
      shown=$(($(now_ms) - started))
      break
    fi
    sleep 0.02
  done
  kill -CONT "$bus_daemon" 2>/dev/null || true
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  echo "$shown"
}

printf '%-40s %-8s %s\n' program bus "ms to a window, per run (median)"
for program in "$@"; do
  for bus in "${buses[@]}"; do
    times=()
    for _ in $(seq "$runs"); do
      dir=$(mktemp -d)
      start_private_bus "$dir"
      cp "$program" "$dir/nowstrip"
      [ $bus = stopped ] && kill -STOP "$bus_daemon"
      times+=("$(start_to_window "$dir/nowstrip")")
      kill -CONT "$bus_daemon" 2>/dev/null || true
      kill "$bus_daemon" 2>/dev/null || true
      wait "$bus_daemon" 2>/dev/null || true
      rm -rf "$dir"
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    printf '%-40s %-8s %s (%s)\n' "$program" "$bus" "${times[*]}" "$median"
  done
done
