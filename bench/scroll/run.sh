#!/usr/bin/env bash
# CPU of a scrolling strip against a plain window, on Linux: the strip with a long artist and a
# long title (both rows scrolling) from a fake MPRIS player on a private bus, and a plain
# frameless translucent Qt window scrolling one text the size of the title (plain_window.cpp), one
# after the other on one Xvfb with openbox and xcompmgr. Each runs alone for SECONDS, its own
# process and the X server and compositor read from /proc; the ratio is strip / plain, of the
# program alone and with the X side. The strip runs twice: with both rows starting to scroll
# together, and with the artist row starting 1.5 s after the title row. Other builds of the
# program (an older one) can be measured in the same run.
#   bench/scroll/run.sh [-s SECONDS] [BUILD_DIR [OTHER_NOWSTRIP...]]
set -euo pipefail
seconds=30
[ "${1:-}" = -s ] && { seconds=$2; shift 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" -j2 --target nowstrip fake_mpris_player scroll_plain_window >/dev/null
build=$(cd "$build" && pwd)
source "$root/bench/common.sh"
source "$root/bench/scroll/texts.sh"

work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0
openbox --sm-disable >/dev/null 2>&1 &
pids+=("$!")
xcompmgr >/dev/null 2>&1 &
compositor=$!
pids+=("$compositor")
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

start_private_bus "$work"
pids+=("$bus_daemon")
# Its standard input stays open for changes of text, as a user makes them in the player.
mkfifo "$work/player.in"
"$build/bin/fake_mpris_player" --name bench --status Playing --title "$LONG_TITLE" \
  --artist "$LONG_ARTIST" <"$work/player.in" >"$work/fake.out" &
pids+=("$!")
exec 4>"$work/player.in"
for _ in $(seq 100); do grep -q ready "$work/fake.out" 2>/dev/null && break; sleep 0.1; done

# measure <name> <settle> <command...>: runs it alone, runs <settle> (past its start and the
# rows' 2 s hold), then reads its CPU and the X side's over SECONDS; sets cost (program ticks)
# and shown (program and X side).
measure() {
  local name=$1 settle=$2
  shift 2
  "$@" >/dev/null 2>&1 &
  local pid=$!
  $settle
  local a0 x0 a1 x1
  a0=$(ticks $pid); x0=$(ticks $xvfb $compositor)
  sleep "$seconds"
  a1=$(ticks $pid); x1=$(ticks $xvfb $compositor)
  kill $pid; wait $pid 2>/dev/null || true
  cost=$((a1 - a0))
  shown=$((cost + x1 - x0))
  printf '%-30s %10s %14s %10s\n' "$name" "$(percent $cost "$seconds")" \
    "$(percent $((x1 - x0)) "$seconds")" "$(percent $shown "$seconds")"
}
ratio() {
  awk -v s="$cost" -v p="$plain" -v t="$shown" -v u="$plain_shown" 'BEGIN {
    printf "%30s %10.2f %25.2f\n", "strip / plain", p ? s / p : 0, u ? t / u : 0 }'
}
settle() { sleep 4; }
# The artist row starts scrolling a while after the title row, as when a long artist follows a
# short one while the title scrolls on: the rows' steps fall at different moments.
settle_apart() {
  sleep 1.5
  echo "artist $LONG_ARTIST" >&4
  sleep 4
}

printf '%-30s %10s %14s %10s   (%d s each, %% of one core)\n' program program% xvfb+xcompmgr% \
  total% "$seconds"
measure plain settle "$build/bin/scroll_plain_window" "$LONG_TITLE"
plain=$cost
plain_shown=$shown
for program in "$build/bin/nowstrip" "$@"; do
  program=$(realpath "$program")
  name="$(basename "$(dirname "$program")")/$(basename "$program")"
  # A copy of its own, so its settings (the defaults) stay in the work folder.
  mkdir -p "$work/strip"
  cp "$program" "$work/strip/nowstrip"
  measure "$name" settle "$work/strip/nowstrip"
  ratio
  echo "artist Quiet Lanterns" >&4
  sleep 1
  measure "$name, rows apart" settle_apart "$work/strip/nowstrip"
  ratio
  rm -rf "$work/strip"
done
