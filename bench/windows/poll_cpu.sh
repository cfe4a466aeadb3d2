#!/usr/bin/env bash
# CPU of the console driver's poll loop (nowstrip-sessions watch: a tick every 0.25 s, as the
# overlay's poller) under Wine with 1, 10 and 50 idle (paused) sessions of the test provider:
# this checkout's backend, which follows the sessions by their events, against an older one's in
# the same run (by default da23a4f, which asked every session on every tick). The same driver and
# provider serve both. Reads the driver's and the wineserver's CPU time from /proc over a window,
# and counts the calls the provider served over the whole run: the provider lives in the driver's
# process, where a call costs next to nothing, while the real service answers each from another
# process.
#   bench/windows/poll_cpu.sh [-s SECONDS] [-r REVISION] [WORK_DIR]
set -uo pipefail
seconds=30 revision=da23a4f
while getopts s:r: option; do
  case $option in
    s) seconds=$OPTARG ;;
    r) revision=$OPTARG ;;
    *) exit 1 ;;
  esac
done
shift $((OPTIND - 1))
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$root/build-bench-windows}
mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$root/tests/windows/wine_common.sh"
require_tools x86_64-w64-mingw32-g++-posix wine wineboot wineserver git

toolchain=$root/cmake/mingw-w64-posix.cmake
echo "== building the provider, this checkout's driver and $revision's"
build_provider "$root" "$work/provider" || exit 1
rm -rf "$work/old-src" && mkdir -p "$work/old-src"
git -C "$root" archive "$revision" src/media tools/sessions | tar -x -C "$work/old-src"
for variant in events:"$root/src/media" polling:"$work/old-src/src/media"; do
  name=${variant%%:*}
  cmake -S "$root/bench/windows/cross" -B "$work/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DNOWSTRIP_MEDIA_DIR="${variant#*:}" >/dev/null
  cmake --build "$work/$name" -j2 --target nowstrip_poll >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; exit 1; }
done

unset DISPLAY WAYLAND_DISPLAY
new_prefix
register_provider "$work/provider/bin/nowstrip_test_provider.dll"
hz=$(getconf CLK_TCK)
server=""
for pid in $(pgrep -x 'wineserver(64)?'); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && server=$pid
done
[ -n "$server" ] || { echo "no wineserver found for $prefix"; exit 1; }

ticks() { # utime + stime of a pid, in clock ticks
  local fields
  read -r -a fields <<<"$(sed 's/.*) //' "/proc/$1/stat")"
  echo $((fields[11] + fields[12]))
}
pct() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

printf '%-8s %8s %9s %11s %9s %7s %8s\n' backend sessions driver% wineserver% total% ticks calls/s
for sessions in 1 10 50; do
  spec=""
  for i in $(seq "$sessions"); do spec+="${spec:+;}Player$i.exe,5,Title $i,Artist $i"; done
  for name in polling events; do
    rm -f "$work/events.log"
    NOWSTRIP_FAKE_SESSIONS=$spec NOWSTRIP_FAKE_EVENT_LOG=$(win_path "$work/events.log") \
      wine "$work/$name/bin/nowstrip_poll.exe" watch $(((seconds + 5) * 1000)) \
      >"$work/out.txt" 2>/dev/null &
    pid=$!
    sleep 3 # start-up and the first reads are not idle
    d0=$(ticks "$pid"); s0=$(ticks "$server")
    sleep "$seconds"
    d1=$(ticks "$pid"); s1=$(ticks "$server")
    wait "$pid"
    count=$(grep -c '^tick' "$work/out.txt" || true)
    calls=$(tr -d '\r' <"$work/events.log" | awk -F'\t' -v s=$((seconds + 5)) \
      '$2 == "calls" { printf "%.1f", $3 / s }')
    printf '%-8s %8d %9s %11s %9s %7d %8s\n' "$name" "$sessions" "$(pct $((d1 - d0)))" \
      "$(pct $((s1 - s0)))" "$(pct $((d1 - d0 + s1 - s0)))" "$count" "${calls:-?}"
  done
done
