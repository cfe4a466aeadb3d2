#!/usr/bin/env bash
# CPU of a scrolling strip against a plain window, under Wine: the Windows program with a long
# artist and a long title (both rows scrolling) from the stand-in media provider, and the plain
# frameless translucent Qt window of run.sh, cross-built against the same Windows Qt, one after
# the other in one Wine prefix on one Xvfb with openbox and xcompmgr. Each runs alone for SECONDS;
# read from /proc: its own process, the prefix's wineserver and the X side (Xvfb, xcompmgr).
# The ratio is strip / plain, program and wineserver together. The zips of other builds (an
# older one) can be measured in the same run.
#   bench/scroll/wine.sh [-s SECONDS] [WINDOWS_OUT_DIR [OTHER_ZIP...]]
# WINDOWS_OUT_DIR (default build-windows) is where scripts/build-windows.sh builds the packages.
# Not -e: the shared helpers test for absent windows.
set -uo pipefail
seconds=30
[ "${1:-}" = -s ] && { seconds=$2; shift 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-windows}
shift || true
others=()
for other in "$@"; do others+=("$(realpath "$other")"); done

"$root/scripts/build-windows.sh" "$out" >/dev/null || exit 1
out=$(cd "$out" && pwd)
zip=$(ls "$out"/nowstrip-*-windows-x64.zip)
source "$root/tests/windows/wine_common.sh"
source "$root/tests/windows/strip_screen.sh"
source "$root/bench/common.sh"
source "$root/bench/scroll/texts.sh"
build_provider "$root" "$out/cross-build" || exit 1
qt=$("$root/scripts/windows/build-qt.sh")
plain_build=$out/scroll-bench
cmake -S "$root/bench/scroll/cross" -B "$plain_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" -DNOWSTRIP_WINDOWS_ROOTS="$qt" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  >/dev/null || exit 1
cmake --build "$plain_build" >"$plain_build.log" 2>&1 || { cat "$plain_build.log"; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
unset QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
xcompmgr >/dev/null 2>&1 &
compositor=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
new_prefix >/dev/null
trap 'wineserver -k 2>/dev/null; kill $compositor $wm $xvfb 2>/dev/null; rm -rf "$prefix" "$work"' EXIT
trap 'exit 1' INT TERM
tmp=$work
register_provider "$out/cross-build/bin/nowstrip_test_provider.dll"
app=$prefix/drive_c/bench
mkdir -p "$app"
(cd "$app" && cmake -E tar xf "$zip")
# beside the program's Qt and runtime DLLs and plugins
cp "$plain_build/bin/scroll_plain_window.exe" "$app/nowstrip/"

# the prefix's own server, which works in a folder named after the prefix's device and inode
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$prefix")" "$(stat -c %i "$prefix")")
server=""
for p in $(pgrep wineserver); do
  [ "$(basename "$(readlink "/proc/$p/cwd")")" = "$server_dir" ] && server=$p
done
[ -n "$server" ] || { echo "the prefix's wineserver was not found"; exit 1; }

# measure <name> <pid>: past its start and the rows' 2 s hold, its CPU, the wineserver's and the
# X side's over SECONDS; sets cost (program and wineserver ticks).
measure() {
  local name=$1 pid=$2 a0 s0 x0 a1 s1 x1
  sleep 4
  a0=$(ticks "$pid"); s0=$(ticks "$server"); x0=$(ticks $xvfb $compositor)
  sleep "$seconds"
  a1=$(ticks "$pid"); s1=$(ticks "$server"); x1=$(ticks $xvfb $compositor)
  cost=$((a1 - a0 + s1 - s0))
  printf '%-30s %10s %12s %10s %15s\n' "$name" "$(percent $((a1 - a0)) "$seconds")" \
    "$(percent $((s1 - s0)) "$seconds")" "$(percent $cost "$seconds")" \
    "$(percent $((x1 - x0)) "$seconds")"
}

printf '%-30s %10s %12s %10s %15s   (%d s each, %% of one core)\n' program program% \
  wineserver% total% xvfb+xcompmgr% "$seconds"
wine "$app/nowstrip/scroll_plain_window.exe" "$LONG_TITLE" >"$work/plain.log" 2>&1 &
plain_pid=$!
measure plain $plain_pid
plain=$cost
kill $plain_pid 2>/dev/null; wait $plain_pid 2>/dev/null
n=0
for zip in "$zip" "${others[@]}"; do
  n=$((n + 1))
  mkdir -p "$app/$n"
  (cd "$app/$n" && cmake -E tar xf "$zip")
  start_strip "$app/$n/nowstrip/nowstrip.exe" \
    NOWSTRIP_FAKE_SESSIONS="Player.exe,4,$LONG_TITLE,$LONG_ARTIST" || exit 1
  measure "$(basename "$(dirname "$zip")")/$(basename "$zip" .zip)" "$strip_pid"
  end_strip
  awk -v s="$cost" -v p="$plain" 'BEGIN { printf "%30s %10.2f\n", "strip / plain", p ? s / p : 0 }'
done
