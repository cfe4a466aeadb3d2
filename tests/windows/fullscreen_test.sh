#!/usr/bin/env bash
# Hide Over Full Screen and the shortcut in the Windows package, under Wine on the caller's X
# server (run it under tests/app/with_xvfb.sh). Builds the packages (scripts/build-windows.sh; a
# work dir whose windows/ already holds a build reuses it), then in a fresh Wine prefix, beside
# another Windows program's window:
#  - with Hide Over Full Screen on in settings.json, a strip started while that window is full
#    screen in the foreground stays out of sight; the shortcut shows it for five seconds; with the
#    setting off the strip is in sight over the window;
#  - with a shortcut in settings.json, the key hides the strip and shows it again; a shortcut
#    another program holds already is refused: the strip starts, says so to the debugger, and
#    the key stays with that program.
#   fullscreen_test.sh <source dir> <work dir>
set -uo pipefail

source_dir=$(cd "${1:?source dir}" && pwd)
mkdir -p "${2:?work dir}"
work_dir=$(cd "$2" && pwd)
# shellcheck source=wine_common.sh
source "$source_dir/tests/windows/wine_common.sh"
# shellcheck source=strip_screen.sh
source "$source_dir/tests/windows/strip_screen.sh"
require_tools x86_64-w64-mingw32-g++-posix wine wineboot wineserver makensis xdotool xwininfo \
  import convert tesseract
[ -n "${DISPLAY:-}" ] || { echo "no X display (run it under tests/app/with_xvfb.sh)"; exit 1; }
# For the Linux Qt only; the Windows one would look for a plugin named so.
unset QT_QPA_PLATFORM

build_packages "$source_dir" "$work_dir" || exit 1
bin=$work_dir/cross-build/bin

echo "== creating a Wine prefix"
new_prefix
tmp=$prefix/test
mkdir -p "$tmp"
register_provider "$bin/nowstrip_test_provider.dll"
session=(NOWSTRIP_FAKE_SESSIONS='Player.exe,4,Quiet Lanterns,Marble Harbour')


portable=$prefix/drive_c/portable
mkdir -p "$portable"
(cd "$portable" && cmake -E tar xf "$zip") || { echo "FAIL: unpacking $zip"; exit 1; }
exe=$portable/nowstrip/nowstrip.exe
settings=$portable/nowstrip/settings.json
place='"x": 140, "y": 160, "width": 1000, "scale": 1.5'

# The strip's area once it is on screen (strip_area), where its words are looked for after.
area=()
strip_area() {
  geometry
  area=("$win_x" "$win_y" "$win_w" "$win_h")
}
# Whether the strip is in sight: its window mapped, and its words read where it stood.
mapped() { xdotool search --onlyvisible --name '^nowstrip$' >/dev/null 2>&1; }
strip_seen() { mapped && wait_for_words 5 Marble Harbour -- "${area[@]}"; }
strip_unseen() {
  if mapped; then
    echo "   the strip's window is still mapped"
    return 1
  fi
  read_screen "${area[@]}"
  grep -qE '^(Marble|Harbour) ' <<<"$words" || return 0
  echo "   still read where the strip stood: $(cut -d' ' -f1 <<<"$words" | tr '\n' ' ')"
  return 1
}
# wait_mapped <yes|no> <ms>: until the strip's window is mapped (yes) or not (no), within that
# time; says how long it took.
wait_mapped() {
  local begin took now
  begin=$(date +%s%N)
  while true; do
    if mapped; then now=yes; else now=no; fi
    took=$(( ($(date +%s%N) - begin) / 1000000 ))
    [ "$now" = "$1" ] && { echo "   after $took ms"; return 0; }
    [ "$took" -ge "$2" ] && { echo "   mapped: $now after $took ms"; return 1; }
    sleep 0.02
  done
}
hides_within() { wait_mapped no "$1" && strip_unseen; }
shows_within() { wait_mapped yes "$1" && strip_seen; }
# stays_shown <seconds>: mapped all that while, and seen at its end.
stays_shown() {
  local i
  for i in $(seq $(($1 * 10))); do
    mapped || { echo "   unmapped after $((i * 100)) ms"; return 1; }
    sleep 0.1
  done
  strip_seen
}

# Another Windows program's window, black, below the strip; it takes lines on a pipe
# (full_window.cpp) and answers each with what it did.
cover_log=$tmp/cover.log
cover_pid="" cover_in=""
start_cover() {
  rm -f "$tmp/cover.in"
  mkfifo "$tmp/cover.in"
  wine "$bin/nowstrip_full_window.exe" 300 600 400 250 <"$tmp/cover.in" >"$cover_log" 2>&1 &
  cover_pid=$!
  exec {cover_in}>"$tmp/cover.in"
  for _ in $(seq 100); do
    grep -qs '^shown' "$cover_log" && return 0
    sleep 0.1
  done
  echo "   the other program's window did not show"
  return 1
}
# cover_does <command> <answer pattern>: the window's answer to the command must match.
cover_does() {
  local before answer
  before=$(wc -l <"$cover_log")
  echo "$1" >&"$cover_in"
  for _ in $(seq 100); do
    if [ "$(wc -l <"$cover_log")" -gt "$before" ]; then
      answer=$(tail -1 "$cover_log" | tr -d '\r')
      grep -qE "$2" <<<"$answer" && return 0
      echo "   it answered: $answer"
      return 1
    fi
    sleep 0.1
  done
  echo "   no answer to $1"
  return 1
}
# end_cover: closes the window; told so, as a strip started since holds the pipe open too.
end_cover() {
  [ -n "$cover_pid" ] || return 0
  cover_does close '^closed$' >/dev/null
  exec {cover_in}>&-
  wait "$cover_pid" 2>/dev/null
  cover_pid=""
}
read -r _ _ screen_w screen_h <<<"$(whole_screen)"
full="^full 0 0 $screen_w $screen_h foreground$"
# Wine takes no key on the X root window: the wineserver sees a key, and so a hot key, only when X
# gives it to a window of Wine's own. With no window manager, a Windows program taking the
# foreground does not move the X focus either: it is given here, as a manager would on a click.
cover_has_keyboard() {
  local id
  id=$(xdotool search --onlyvisible --name '^full window$' 2>/dev/null | head -1)
  [ -n "$id" ] && timeout 10 xdotool windowfocus --sync "$id"
}
cover_in_front() { start_cover && cover_does front 'foreground$' && cover_has_keyboard; }
cover_goes_full() { cover_in_front && cover_does full "$full"; }
shortcut_hides() { xdotool key ctrl+shift+F9 && hides_within 1000; }
shortcut_shows() { xdotool key ctrl+shift+F9 && shows_within 1000; }

# stays_unseen <seconds>: running, its window never mapped that while, its words not read.
stays_unseen() {
  local i
  for i in $(seq $(($1 * 10))); do
    kill -0 "$strip_pid" 2>/dev/null || { echo "   the strip ended"; return 1; }
    mapped && { echo "   mapped after $((i * 100)) ms"; return 1; }
    sleep 0.1
  done
  strip_unseen
}
# shown_for_a_while: the shortcut shows the strip over the full-screen window, and the rule hides
# it again once the user's five seconds are over.
shown_for_a_while() {
  local begin took
  begin=$(date +%s%N)
  xdotool key ctrl+shift+F9
  shows_within 1000 || return 1
  while mapped; do
    took=$(( ($(date +%s%N) - begin) / 1000000 ))
    [ "$took" -gt 8000 ] && { echo "   still shown $took ms after the press"; return 1; }
    sleep 0.05
  done
  took=$(( ($(date +%s%N) - begin) / 1000000 ))
  echo "   hidden again $took ms after the press"
  [ "$took" -ge 4900 ] && [ "$took" -le 7000 ] && strip_unseen
}

# Wine 8 raises none of the events the strip follows (foreground, window moves, minimising: only
# window creation), so under Wine the strip can only judge the foreground as it finds it when it
# starts: the full-screen window comes first here, and the strip's showing again when that window
# leaves full screen is left to real Windows.
echo "== Hide Over Full Screen"
# Always on Top keeps the strip over the full-screen window whenever it is not hidden: what the
# user would see of it either way.
printf '{ %s, "always_on_top": true, "hide_over_fullscreen": true, "shortcut": "Ctrl+Shift+F9" }\n' \
  "$place" >"$settings"
check "another program's window full screen in the foreground" cover_goes_full
if start_unseen_strip "$exe" "${session[@]}"; then
  geometry
  area=("$win_x" "$win_y" "$win_w" "$win_h")
  check "the strip started over it stays out of sight" stays_unseen 3
  check "  Ctrl+Shift+F9 shows it for five seconds, then it hides again" shown_for_a_while
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the strip's window is made"
  end_strip
fi
end_cover

echo "== Hide Over Full Screen off (the default)"
printf '{ %s, "always_on_top": true }\n' "$place" >"$settings"
check "another program's window full screen in the foreground" cover_goes_full
if start_strip "$exe" "${session[@]}" && wait_for_words 15 Marble Harbour; then
  strip_area
  check "the strip started over it stays in sight" stays_shown 3
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the window opens"
  end_strip
fi
end_cover

echo "== The shortcut"
printf '{ %s, "shortcut": "Ctrl+Shift+F9" }\n' "$place" >"$settings"
if start_strip "$exe" "${session[@]}" && wait_for_words 15 Marble Harbour; then
  strip_area
  check "another program's window has the keyboard" cover_in_front
  check "Ctrl+Shift+F9 hides the strip" shortcut_hides
  check "Ctrl+Shift+F9 again shows it" shortcut_shows
  check "  and hides it again" shortcut_hides
  check "  and shows it again" shortcut_shows
  check "  settings.json keeps the shortcut as written" \
    grep -q '"shortcut": "Ctrl+Shift+F9"' "$settings"
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the window opens"
  end_strip
fi
end_cover

echo "== A shortcut another program holds"
holder_log=$tmp/holder.log
# MOD_CONTROL | MOD_SHIFT, VK_F9
wine "$bin/nowstrip_hold_key.exe" 6 0x78 >"$holder_log" 2>&1 &
holder_pid=$!
for _ in $(seq 100); do
  grep -qs '^held' "$holder_log" && break
  sleep 0.1
done
# pressed_at_holder: the key went to the program that holds it.
pressed_at_holder() {
  for _ in $(seq 20); do
    grep -qs pressed "$holder_log" && return 0
    sleep 0.1
  done
  echo "   the other program saw no press"
  return 1
}
held_key_stays_elsewhere() { xdotool key ctrl+shift+F9 && pressed_at_holder && stays_shown 1; }
printf '{ %s, "shortcut": "Ctrl+Shift+F9" }\n' "$place" >"$settings"
check "another program holds Ctrl+Shift+F9" grep -q '^held' "$holder_log"
# Qt says it to the debugger (OutputDebugString), as a program with windows has no console; Wine
# traces that on its seh channel.
if start_strip "$exe" "${session[@]}" WINEDEBUG=-all,warn+seh && wait_for_words 15 Marble Harbour
then
  strip_area
  pass "the strip starts all the same"
  check "  and says the keys are in use" grep -q \
    'OutputDebugStringA "nowstrip.app: Ctrl+Shift+F9 is already in use by another program' \
    "$tmp/strip.log"
  check "another program's window has the keyboard" cover_in_front
  check "Ctrl+Shift+F9 reaches the other program, the strip stays" held_key_stays_elsewhere
  check "  settings.json keeps the shortcut for a later start" \
    grep -q '"shortcut": "Ctrl+Shift+F9"' "$settings"
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the window opens"
  end_strip
fi
end_cover
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null

finish_checks
