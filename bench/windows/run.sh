#!/usr/bin/env bash
# The Windows program under Wine on a private Xvfb, beside the Linux build on the same server:
#  - start to first drawn window (cold: the first start in a fresh Wine prefix; warm: the median
#    of three later starts), and to the stand-in session's title on screen;
#  - CPU while idle over a window of SECONDS with one playing session (the Linux build with one
#    playing MPRIS player of our own on a private bus), read from /proc;
#  - the packages' sizes.
#   bench/windows/run.sh [-s SECONDS] BUILD_DIR [WINDOWS_OUT_DIR]
# BUILD_DIR is a Linux build (bin/nowstrip, bin/fake_mpris_player); WINDOWS_OUT_DIR (default
# build-windows) is where scripts/build-windows.sh builds the packages.
# Not -e: the shared helpers below test for absent windows and words.
set -uo pipefail
seconds=30
[ "${1:-}" = -s ] && { seconds=$2; shift 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?BUILD_DIR}" && pwd)
out=${2:-$root/build-windows}

"$root/scripts/build-windows.sh" "$out" >/dev/null || exit 1
out=$(cd "$out" && pwd)
zip=$(ls "$out"/nowstrip-*-windows-x64.zip)
setup=$(ls "$out"/nowstrip-*-setup.exe)
source "$root/tests/windows/wine_common.sh"
source "$root/tests/windows/strip_screen.sh"
build_provider "$root" "$out/cross-build" || exit 1

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM
new_prefix >/dev/null
trap 'wineserver -k 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$prefix" "$work"' EXIT
trap 'exit 1' INT TERM
tmp=$work
register_provider "$out/cross-build/bin/nowstrip_test_provider.dll"
app=$prefix/drive_c/bench
mkdir -p "$app"
(cd "$app" && cmake -E tar xf "$zip")
printf '{\n    "x": 100,\n    "y": 100,\n    "scale": 1.5\n}\n' >"$app/nowstrip/settings.json"
session=(NOWSTRIP_FAKE_SESSIONS='Player.exe,4,Quiet Lanterns,Marble Harbour')

source "$root/bench/common.sh"
pct() { percent "$1" "$seconds"; }

# start_times: sets mapped_ms, drawn_ms (something drawn in the window) and text_ms (the title
# read on screen), from the start of the process.
start_times() {
  local begin
  begin=$(date +%s%N)
  start_strip "$@" || exit 1
  mapped_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
  geometry
  until [ "$(import -window root -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage \
               -format '%[fx:maxima]' info:)" != 0 ]; do sleep 0.02; done
  drawn_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
  wait_for_words 30 Lanterns >/dev/null
  text_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
}

printf '%-8s %-6s %10s %10s %10s\n' program start mapped_ms drawn_ms title_ms
start_times "$app/nowstrip/nowstrip.exe" "${session[@]}"
printf '%-8s %-6s %10d %10d %10d\n' windows cold $mapped_ms $drawn_ms $text_ms
end_strip
warm=()
for _ in 1 2 3; do
  start_times "$app/nowstrip/nowstrip.exe" "${session[@]}"
  warm+=("$mapped_ms $drawn_ms $text_ms")
  [ ${#warm[@]} = 3 ] || end_strip
done
read -r m d t <<<"$(printf '%s\n' "${warm[@]}" | sort -n -k2 | sed -n 2p)"
printf '%-8s %-6s %10d %10d %10d\n' windows warm "$m" "$d" "$t"

echo
printf '%-8s %10s %12s %10s\n' program program% wineserver% total%
sleep 3
# the prefix's own server, which works in a folder named after the prefix's device and inode
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$prefix")" "$(stat -c %i "$prefix")")
server=""
for p in $(pgrep wineserver); do
  [ "$(basename "$(readlink "/proc/$p/cwd")")" = "$server_dir" ] && server=$p
done
[ -n "$server" ] || echo "(the prefix's wineserver was not found)"
a0=$(ticks "$strip_pid"); s0=$(ticks "$server")
sleep "$seconds"
a1=$(ticks "$strip_pid"); s1=$(ticks "$server")
printf '%-8s %10s %12s %10s\n' windows "$(pct $((a1 - a0)))" "$(pct $((s1 - s0)))" "$(pct $((a1 - a0 + s1 - s0)))"
end_strip

# The Linux build on the same server, one playing player on a private bus.
start_private_bus "$work"
daemon=$bus_daemon
"$build/bin/fake_mpris_player" --name bench --status Playing --title "Quiet Lanterns" \
  --artist "Marble Harbour" >"$work/fake.out" </dev/null &
player=$!
for _ in $(seq 100); do grep -q ready "$work/fake.out" 2>/dev/null && break; sleep 0.1; done
mkdir -p "$work/linux"
cp "$build/bin/nowstrip" "$work/linux/"
cp "$app/nowstrip/settings.json" "$work/linux/"
QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 "$work/linux/nowstrip" >/dev/null 2>&1 &
linux=$!
sleep 3
a0=$(ticks $linux); d0=$(ticks $daemon $player)
sleep "$seconds"
a1=$(ticks $linux); d1=$(ticks $daemon $player)
printf '%-8s %10s %12s %10s   (bus daemon and player: %s)\n' linux "$(pct $((a1 - a0)))" - \
  "$(pct $((a1 - a0 + d1 - d0)))" "$(pct $((d1 - d0)))"
kill $linux $player $daemon 2>/dev/null; wait $linux $player $daemon 2>/dev/null || true

echo
du -b "$zip" "$setup" | awk '{ printf "%-40s %6.1f MB\n", $2, $1 / 1e6 }' | sed "s#$out/##"
du -sb "$app/nowstrip" | awk '{ printf "%-40s %6.1f MB\n", "unpacked", $1 / 1e6 }'
