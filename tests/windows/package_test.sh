#!/usr/bin/env bash
# The Windows packages as a user meets them, under Wine on the caller's X server (run it under
# tests/app/with_xvfb.sh). Builds them (scripts/build-windows.sh), then in a fresh Wine prefix:
#  - nowstrip.exe from the unpacked zip with no media provider (the service unavailable): the
#    window opens, the rows keep their first texts, Quit works;
#  - with the test provider registered as the system's media sessions: the window opens where
#    settings.json says, frameless; the session's artist and title are read off the screen; a
#    click on PAUSE reaches the session; a drag rewrites settings.json with the bytes the Linux
#    build writes for the same record; the right-click menu opens and Quit ends the process;
#  - the first look, over three starts: the whole artist and title, read once;
#  - its desktop manners: the keyboard stays with the window that had it; beside the text the
#    strip takes no mouse (a drag moves nothing, a right-click opens no menu), its right edge
#    widens it; a second start hands over to the running strip and ends, --quit ends the strip,
#    --version answers;
#  - the installer, silently: the installed program starts, the Start menu entry is there, the
#    Run key only when asked for, the installed-apps entry names its publisher, size and read-me;
#    installing again over a running strip ends it and replaces every file, keeping settings.json
#    and the Run key; the uninstaller, also while the strip runs, removes what the installer added
#    and keeps the user's settings unless asked.
#   package_test.sh <source dir> <work dir> <linux bin dir>
set -uo pipefail

source_dir=$(cd "${1:?source dir}" && pwd)
mkdir -p "${2:?work dir}"
work_dir=$(cd "$2" && pwd)
linux_bin=$(cd "${3:?linux bin dir}" && pwd)
# shellcheck source=wine_common.sh
source "$source_dir/tests/windows/wine_common.sh"
# shellcheck source=strip_screen.sh
source "$source_dir/tests/windows/strip_screen.sh"
require_tools x86_64-w64-mingw32-g++-posix wine wineboot wineserver makensis xdotool xwininfo \
  xprop import convert tesseract xlogo
[ -n "${DISPLAY:-}" ] || { echo "no X display (run it under tests/app/with_xvfb.sh)"; exit 1; }
# For the Linux Qt only; the Windows one would look for a plugin named so.
unset QT_QPA_PLATFORM

build_packages "$source_dir" "$work_dir" || exit 1

echo "== creating a Wine prefix"
new_prefix
tmp=$prefix/test
mkdir -p "$tmp"


portable=$prefix/drive_c/portable
mkdir -p "$portable"
(cd "$portable" && cmake -E tar xf "$zip") || { echo "FAIL: unpacking $zip"; exit 1; }
exe=$portable/nowstrip/nowstrip.exe
settings=$portable/nowstrip/settings.json
# Drawn large enough for the reader; the position and width are the ones to find on screen.
cat >"$settings" <<'JSON'
{
    "x": 140,
    "y": 160,
    "width": 1000,
    "scale": 1.5
}
JSON

echo "== from the zip, no provider registered: the media service is unavailable"
if start_strip "$exe"; then
  pass "the window opens ($start_ms ms)"
  sleep 3
  check "the rows keep their first texts" wait_for_words 5 NOW PLAYING PLAY
  # shellcheck disable=SC2016 # for the inner shell
  check "  and show no snapshot" bash -c '! grep -qE "^(Waiting|Desktop|PAUSE) " <<<"$1"' _ "$words"
  check "the right-click menu opens, Quit ends the process with 0" quit_strip PLAYING
  end_strip
else
  fail "the window opens"
fi

echo "== from the zip, the test provider as the system's media sessions"
register_provider "$work_dir/cross-build/bin/nowstrip_test_provider.dll"
log=$tmp/commands.log
session=(NOWSTRIP_FAKE_LOG="$(win_path "$log")"
         NOWSTRIP_FAKE_SESSIONS='Player.exe,4,Quiet Lanterns,Marble Harbour')
hold_keyboard || echo "   the keyboard could not be given to another window"
if start_strip "$exe" "${session[@]}"; then
  pass "the window opens ($start_ms ms)"
  geometry
  check "at the position and width in settings.json (140,160, 1000 wide; got $win_x,$win_y, $win_w wide)" \
    test "$win_x,$win_y,$win_w" = 140,160,1000
  # flags, functions, decorations: no decorations asked of any window manager
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
  check "frameless (motif hints: $hints)" test "$(cut -d, -f3 <<<"$hints" | tr -d ' ')" = 0x0
  check "the session's artist and title are on screen" \
    wait_for_words 15 Marble Harbour Quiet Lanterns PAUSE
  # A Wine window that is activated moves the X focus, even where it cannot keep it.
  sleep 1
  focus=$(xdotool getwindowfocus 2>/dev/null)
  check "the keyboard stays with the window that had it (X focus $focus; the other window $holder, the strip $window)" \
    test "$focus" = "$holder"
  # Wine eats the click that activates a window that takes the focus: the user's first click
  # lands on the caption.
  press_word 1 NOW
  sleep 1
  rm -f "$log"
  press_word 1 PAUSE
  for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
  touch "$log"
  check "a click on PAUSE reaches the session" test "$(tr -d '\r' <"$log" 2>/dev/null)" = "pause Player.exe"

  before=$(cat "$settings")
  drag_word Lanterns 60 42
  for _ in $(seq 50); do [ "$(cat "$settings")" != "$before" ] && break; sleep 0.1; done
  geometry
  check "a drag moves the window by what the mouse moved (to $win_x,$win_y)" \
    test "$win_x,$win_y" = 200,202
  printf '%s\n' "$before" >"$tmp/before.json"
  "$linux_bin/nowstrip_settings_write" "$tmp/before.json" "$tmp/linux.json" x=200 y=202 width=1000
  if cmp -s "$settings" "$tmp/linux.json"; then
    pass "settings.json beside nowstrip.exe has the bytes the Linux build writes"
  else
    fail "settings.json beside nowstrip.exe has the bytes the Linux build writes"
    echo "   Windows: $(od -c "$settings" | head -5)"
    echo "   Linux:   $(od -c "$tmp/linux.json" | head -5)"
  fi

  # Beside the text nothing of the strip is drawn, and the mouse reaches what lies under it:
  # halfway from the end of the longer row to the resize edge, in the title's row.
  read_screen
  text_end=$(awk '$1 ~ /^(Marble|Harbour|Quiet|Lanterns)$/ && $2 + $4 > end { end = $2 + $4 }
                  END { print end + 0 }' <<<"$words")
  row_y=$(awk '$1 == "Lanterns" { print $3 + int($5 / 2); exit }' <<<"$words")
  beside_x=$(( (text_end + win_x + win_w - 20) / 2 ))
  if [ "$text_end" -gt 0 ] && [ -n "$row_y" ] && [ $((beside_x - text_end)) -ge 50 ]; then
    before=$(cat "$settings")
    drag_at "$beside_x" "$row_y" 60 42
    sleep 1
    geometry
    check "a drag $((beside_x - text_end)) px past the text's end moves nothing (at $win_x,$win_y)" \
      test "$win_x,$win_y" = 200,202
    check "  and leaves settings.json as it was" test "$(cat "$settings")" = "$before"
    windows_before=$(top_windows)
    press 3 "$beside_x" "$row_y"
    sleep 2
    read -ra screen <<<"$(whole_screen)"
    read_screen "${screen[@]}"
    # shellcheck disable=SC2016 # for the inner shell
    check "  a right-click there opens no menu" \
      bash -c '! grep -qE "^(Layout|Quit) " <<<"$1"' _ "$words"
    check "  and no window" test "$(top_windows)" = "$windows_before"
  else
    fail "a point 50 px past the text's end, before the resize edge (text ends at $text_end)"
  fi

  geometry
  before=$(cat "$settings")
  drag_at $((win_x + win_w - 5)) $((win_y + win_h / 2)) 40 0
  for _ in $(seq 50); do [ "$(cat "$settings")" != "$before" ] && break; sleep 0.1; done
  geometry
  check "a drag from the right edge by 40 px widens the window (at $win_x,$win_y, $win_w wide)" \
    test "$win_x,$win_y,$win_w" = 200,202,1040
  saved_width=$(grep -oE '"width": *[0-9]+' "$settings" | grep -oE '[0-9]+$')
  check "  and settings.json says so (width $saved_width)" test "$saved_width" = 1040

  check "the right-click menu opens, Quit ends the process with 0" quit_strip Lanterns
  end_strip
else
  fail "the window opens"
fi
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null

echo "== from the zip, the first look: the whole artist and title at every start"
# Read once, at a moment a person would look, not waited for: a fault that cuts the text comes
# and goes with the timing of a start.
for n in 1 2 3; do
  if start_strip "$exe" "${session[@]}"; then
    sleep 2
    read_screen
    missing=""
    for w in Marble Harbour Quiet Lanterns PAUSE; do grep -q "^$w " <<<"$words" || missing+=" $w"; done
    check "start $n: the whole artist and title at first look (missing:${missing:- nothing})" \
      test -z "$missing"
    timeout 20 wine "$exe" --quit >/dev/null 2>&1
    end_strip
  else
    fail "start $n: the window opens"
  fi
done

echo "== from the zip, one strip per settings file"
# A GUI program: what it prints reaches the console it was started from, here Wine's standard
# output.
version=$(timeout 30 wine "$exe" --version 2>/dev/null | tr -d '\r')
version_rc=$?
# shellcheck disable=SC2016 # for the inner shell
check "--version prints the version and exits with 0 (exit $version_rc, printed: $version)" \
  bash -c '[ "$1" = 0 ] && grep -qE "^nowstrip [0-9]+[.][0-9]+" <<<"$2"' _ "$version_rc" "$version"
wrong=$(timeout 30 wine "$exe" --bogus 2>&1 >/dev/null | tr -d '\r')
wrong_rc=$?
# shellcheck disable=SC2016 # for the inner shell
check "an unknown option is refused on standard error with exit code 2 (exit $wrong_rc, said: $wrong)" \
  bash -c '[ "$1" = 2 ] && grep -q "unknown option: --bogus" <<<"$2"' _ "$wrong_rc" "$wrong"
# second_start: nowstrip.exe started again ends with 0 within 20 s (sets second_ms).
second_start() {
  local begin rc
  begin=$(date +%s%N)
  timeout 20 wine "$exe" "$@" >"$tmp/second.log" 2>&1
  rc=$?
  second_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
  echo "   ended with $rc after $second_ms ms"
  [ $rc = 0 ] || sed 's/^/   | /' "$tmp/second.log"
  [ $rc = 0 ]
}
# one_strip: exactly one visible window named nowstrip within 5 s.
one_strip() {
  local count i
  for i in $(seq 0 49); do
    count=$(xdotool search --onlyvisible --name '^nowstrip$' 2>/dev/null | wc -l)
    if [ "$count" = 1 ]; then
      [ "$i" = 0 ] || echo "   after about $((i * 100)) ms"
      return 0
    fi
    sleep 0.1
  done
  echo "   visible strips: $count"
  return 1
}
# strip_ends: the running strip's process ends with 0 within 20 s.
strip_ends() {
  local rc
  for _ in $(seq 200); do
    kill -0 "$strip_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$strip_pid" 2>/dev/null && { echo "   still running after 20 s"; return 1; }
  wait "$strip_pid"
  rc=$?
  strip_pid=""
  echo "   the strip ended with $rc"
  [ $rc = 0 ]
}
if start_strip "$exe" "${session[@]}"; then
  pass "the window opens ($start_ms ms)"
  wait_for_words 15 Marble Harbour >/dev/null
  check "a second start hands over to the running strip and ends with 0" second_start
  # The second start has ended, so it left no strip of its own; the running one may still be
  # coming forward (under Wine it can be unmapped for a moment while its flags change).
  check "  one strip is on screen" one_strip
  check "nowstrip.exe --quit ends with 0" second_start --quit
  check "  and so does the running strip" strip_ends
  end_strip
else
  fail "the window opens"
fi
# A strip left running by a failed check would stand in for the installed one.
if xdotool search --onlyvisible --name '^nowstrip$' >/dev/null 2>&1; then
  echo "   a strip is still on screen: ending every program in the prefix"
  wineserver -k
  wineserver -w
fi

echo "== the installer"
local_app=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
installed=$(winepath -u "$local_app\\Programs\\nowstrip" 2>/dev/null)
start_menu=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nowstrip'
has_key() { wine reg query "$1" >/dev/null 2>&1; }
lacks_key() { ! has_key "$1"; }
lacks_value() { ! wine reg query "$1" /v "$2" >/dev/null 2>&1; }
# the uninstaller runs from a copy of itself and removes the original when it is done
# The uninstaller runs on as a copy of itself (Au_.exe) and removes uninstall.exe before the Start
# menu entry, the registry and the settings: it is done once that copy has ended.
uninstall() {
  wine "$installed/uninstall.exe" /S "$@" || return 1
  for _ in $(seq 300); do
    if [ ! -e "$installed/uninstall.exe" ] && ! grep -qs 'Au_\.exe' /proc/[0-9]*/cmdline; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
same_files() { diff <(cd "$portable/nowstrip" && find . ! -name settings.json | sort) \
                    <(cd "$installed" && find . ! -name uninstall.exe ! -name settings.json | sort); }
# same_content: every installed file has the packaged bytes.
same_content() {
  local file differ=0
  while read -r file; do
    cmp -s "$portable/nowstrip/$file" "$installed/$file" || { echo "   differs: $file"; differ=1; }
  done < <(cd "$portable/nowstrip" && find . -type f ! -name settings.json)
  [ $differ = 0 ]
}
# app_value <name>: a value of the installed-apps entry, as reg prints it.
app_value() {
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

check "installs silently" wine "$setup" /S
check "  the program's files into %LOCALAPPDATA%\\Programs\\nowstrip" same_files
check "  a Start menu entry" test -f "$start_menu/nowstrip.lnk"
check "  an entry under installed apps" has_key "$uninstall_key"
publisher=$(app_value Publisher)
size=$(app_value EstimatedSize)
help_link=$(app_value HelpLink)
check "    with its publisher ($publisher)" test "$publisher" = "The nowstrip developers"
size_kb=$(( ${size:-0} ))
check "    its size in KB ($size_kb)" test "$size_kb" -gt 1000
check "    and its read-me ($help_link)" test "$help_link" = "$local_app\\Programs\\nowstrip\\README.txt"
check "  the read-me says where settings live" grep -q 'settings.json' "$installed/README.txt"
check "  no Run key unless asked for" lacks_value "$run_key" nowstrip
if start_strip "$installed/nowstrip.exe" "${session[@]}"; then
  pass "the installed program starts ($start_ms ms)"
  check "  shows the session" wait_for_words 15 Marble Harbour
  check "  and quits" quit_strip Harbour
  end_strip
else
  fail "the installed program starts"
fi
check "installs again with /AUTOSTART" wine "$setup" /S /AUTOSTART
run_value=$(wine reg query "$run_key" /v nowstrip 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
check "  the Run key starts the installed program ($run_value)" \
  test "$run_value" = "\"$local_app\\Programs\\nowstrip\\nowstrip.exe\""

echo "== the installer over a running strip"
# Bytes appended to a program file leave it loadable: only a real replacement takes them away.
for file in nowstrip.exe Qt6Core.dll; do printf 'older' >>"$installed/$file"; done
printf '{"x": 150, "y": 170}' >"$installed/settings.json"
if start_strip "$installed/nowstrip.exe" "${session[@]}"; then
  wait_for_words 15 Marble Harbour >/dev/null
  check "installs silently over the running strip" wine "$setup" /S
  check "  the strip was ended first" strip_ends
  check "  every file is the packaged one" same_content
  check "  settings.json is as it was" test "$(cat "$installed/settings.json")" = '{"x": 150, "y": 170}'
  check "  the Run key is kept" test -n "$(wine reg query "$run_key" /v nowstrip 2>/dev/null)"
  end_strip
else
  fail "the installed program starts"
fi

echo '{"x": 1}' >"$installed/settings.json"
if start_strip "$installed/nowstrip.exe" "${session[@]}"; then
  wait_for_words 15 Marble Harbour >/dev/null
  check "uninstalls silently while the strip runs" uninstall
  check "  the strip was ended first" strip_ends
  end_strip
else
  fail "the installed program starts"
  check "uninstalls silently" uninstall
fi
check "  leaves the user's settings.json, and nothing else" \
  test "$(cd "$installed" && find . -mindepth 1)" = ./settings.json
check "  removes the Start menu entry" test ! -e "$start_menu/nowstrip.lnk"
check "  removes the Run key" lacks_value "$run_key" nowstrip
check "  removes the installed-apps entry" lacks_key "$uninstall_key"
wine "$setup" /S
check "uninstalls with /REMOVESETTINGS, settings and folder too" uninstall /REMOVESETTINGS
check "  the folder is gone" test ! -e "$installed"

finish_checks
