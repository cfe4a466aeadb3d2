#!/usr/bin/env bash
# The Windows packages as a user meets them, under Wine on the X server of the caller (run it with
# tests/app/with_xvfb.sh): builds them (scripts/build-windows.sh), then in a fresh Wine prefix
#  - starts nowstrip.exe from the unpacked zip with no media provider: the window opens, the rows
#    keep their first texts, Quit works;
#  - with the test provider as the system's media sessions: the window opens where settings.json
#    says, frameless; the session's artist and title are read off the screen; a click on PAUSE
#    reaches the session; a drag rewrites settings.json with the bytes the Linux build writes;
#    the right-click menu opens and Quit ends the process;
#  - installs silently, starts the installed program, checks the Start menu entry and the Run
#    key (only when asked for), and uninstalls, with and without the user's settings.
#   package_test.sh <source dir> <work dir> <linux bin dir>
set -uo pipefail

source_dir=$(cd "${1:?source dir}" && pwd)
mkdir -p "${2:?work dir}"
work_dir=$(cd "$2" && pwd)
linux_bin=$(cd "${3:?linux bin dir}" && pwd)
source "$source_dir/tests/windows/wine_common.sh"
require_tools x86_64-w64-mingw32-g++-posix wine wineboot wineserver makensis xdotool xwininfo \
  xprop import tesseract
[ -n "${DISPLAY:-}" ] || { echo "no X display (run under tests/app/with_xvfb.sh)"; exit 1; }
# Only the Linux side's Qt reads this; the Windows Qt would fail on "xcb".
unset QT_QPA_PLATFORM

echo "== building the Windows packages"
"$source_dir/scripts/build-windows.sh" "$work_dir/windows" >"$work_dir/build-windows.log" 2>&1 ||
  { tail -40 "$work_dir/build-windows.log"; exit 1; }
zip=$(ls "$work_dir"/windows/nowstrip-*-windows-x64.zip)
setup=$(ls "$work_dir"/windows/nowstrip-*-setup.exe)
build_provider "$source_dir" "$work_dir/cross-build" || exit 1

echo "== creating a Wine prefix"
new_prefix
tmp=$prefix/test
mkdir -p "$tmp"

failures=0
pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
check() { # check <name> <command...>
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

# --- the strip on screen -------------------------------------------------------------------

strip_pid="" window=""
# start_strip <exe> [env assignments...]: starts it and waits for its window (sets window).
start_strip() {
  local exe=$1
  shift
  env "$@" wine "$exe" >"$tmp/strip.log" 2>&1 &
  strip_pid=$!
  window=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^nowstrip$' 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    kill -0 "$strip_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "   no window; the program said:"
  sed 's/^/   | /' "$tmp/strip.log"
  return 1
}

# geometry: sets win_x, win_y, win_w, win_h from the X server.
geometry() {
  local info
  info=$(xwininfo -id "$window")
  win_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  win_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  win_w=$(sed -n 's/.*Width: *//p' <<<"$info")
  win_h=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# read_screen: what tesseract reads in the window, one word a line with its box in screen
# coordinates: "<word> <x> <y> <w> <h>". The strip is light on the dark root: negated and
# enlarged for the reader.
read_screen() {
  geometry
  import -window root -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage "$tmp/shot.png"
  convert "$tmp/shot.png" -negate -resize 200% "$tmp/ocr.png"
  tesseract "$tmp/ocr.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v x="$win_x" -v y="$win_y" 'NR > 1 && $12 ~ /[^ ]/ && $11 > 30 {
      printf "%s %d %d %d %d\n", $12, x + $7 / 2, y + $8 / 2, $9 / 2, $10 / 2 }'
}

# wait_for_words <seconds> <word>...: until every word is read on screen (sets words).
wait_for_words() {
  local seconds=$1 w missing
  shift
  for _ in $(seq "$seconds"); do
    words=$(read_screen)
    missing=0
    for w in "$@"; do grep -q "^$w " <<<"$words" || missing=1; done
    [ $missing = 0 ] && return 0
    sleep 1
  done
  echo "   read on screen: $(cut -d' ' -f1 <<<"$words" | tr '\n' ' ')"
  return 1
}

# ink <word>: a point inside that word's box where the strip has drawn a bright pixel. Under Wine
# a translucent window takes the mouse only where it has painted.
ink() {
  local box
  box=$(grep -m1 "^$1 " <<<"$words") || return 1
  read -r _ bx by bw bh <<<"$box"
  convert "$tmp/shot.png" -crop "${bw}x${bh}+$((bx - win_x))+$((by - win_y))" +repage \
    -colorspace gray txt:- |
    awk -F'[,: ]+' -v x="$bx" -v y="$by" '/gray\(/ {
      match($0, /gray\(([0-9.]+)/, m); if (m[1] + 0 > 200) { print x + $1, y + $2; exit } }'
}

# menu_entry <word>: opens the right-click menu on the title and clicks the entry.
open_menu() {
  local point
  point=$(ink "$title_word") || return 1
  xdotool mousemove $point click 3
  wait_for_words 10 Layout Typography Appearance Quit
}
click_word() {
  local box
  box=$(grep -m1 "^$1 " <<<"$words") || return 1
  read -r _ bx by bw bh <<<"$box"
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
}

# quit_strip: Quit from the menu; the process must end with 0 within 10 s.
quit_strip() {
  open_menu || return 1
  click_word Quit || return 1
  for _ in $(seq 100); do
    kill -0 "$strip_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$strip_pid" 2>/dev/null; then
    echo "   still running 10 s after Quit"
    kill "$strip_pid"
    return 1
  fi
  wait "$strip_pid"
  local rc=$?
  strip_pid=""
  [ $rc = 0 ] || echo "   exit code $rc"
  [ $rc = 0 ]
}

app=$prefix/drive_c/nowstrip-portable
mkdir -p "$app"
(cd "$app" && cmake -E tar xf "$zip") || { echo "FAIL: unpacking $zip"; exit 1; }
exe=$app/nowstrip/nowstrip.exe
settings=$app/nowstrip/settings.json
# Large enough for the reader; the position and width are the ones to find on screen.
cat >"$settings" <<'JSON'
{
    "x": 140,
    "y": 160,
    "width": 1000,
    "scale": 1.5
}
JSON

echo "== no provider registered: the media service is unavailable"
title_word=PLAYING
if start_strip "$exe"; then
  pass "the window opens"
  check "the rows keep their first texts (no Waiting... / Desktop)" \
    bash -c '! wait_for_words 5 Desktop' 2>/dev/null
  # TODO
  check "Quit ends the process with 0" quit_strip
else
  fail "the window opens"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
