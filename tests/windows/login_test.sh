#!/usr/bin/env bash
# Start at Login and Click Through in the Windows package, under Wine on the caller's X server
# (run it under tests/app/with_xvfb.sh). Builds the packages (scripts/build-windows.sh; a work dir
# whose windows/ already holds a build reuses it), then in a fresh Wine prefix:
#  - Start at Login from the strip's menu writes the user's Run value with this copy's quoted
#    path, and unticking it removes that value;
#  - with Click Through on in settings.json, a click on the strip's text reaches the window
#    beneath; after a second start it reaches the strip again.
#   login_test.sh <source dir> <work dir>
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


# Unpacked where a user would, so the program names itself by a C: path.
portable=$prefix/drive_c/portable
mkdir -p "$portable"
(cd "$portable" && cmake -E tar xf "$zip") || { echo "FAIL: unpacking $zip"; exit 1; }
exe=$portable/nowstrip/nowstrip.exe
settings=$portable/nowstrip/settings.json
place='"x": 140, "y": 160, "width": 1000, "scale": 1.5'

RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# run_value: the data of the Run value "nowstrip", or nothing when there is none.
run_value() {
  timeout 60 wine reg query "$RUN_KEY" /v nowstrip 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ *nowstrip +REG_SZ +//p'
}
# run_value_is <data>: the Run value holds exactly that ("" for no value).
run_value_is() {
  local value
  value=$(run_value)
  [ "$value" = "$1" ] && return 0
  echo "   the Run value holds: ${value:-(none)}"
  return 1
}
# press_login: Start at Login in the menu's Appearance submenu.
press_login() {
  local screen
  read -ra screen <<<"$(whole_screen)"
  open_menu Harbour || return 1
  press_word 1 Appearance || return 1
  wait_for_words 10 Login -- "${screen[@]}" || return 1
  press_word 1 Login
}

echo "== Start at Login"
printf '{ %s }\n' "$place" >"$settings"
if start_strip "$exe" "${session[@]}"; then
  check "no Run value before" run_value_is ""
  check "Start at Login is pressed in the menu" press_login
  check "  the Run value holds this copy's quoted path" \
    run_value_is '"C:\portable\nowstrip\nowstrip.exe"'
  check "Start at Login is pressed again" press_login
  check "  the Run value is gone" run_value_is ""
  check "  settings.json is as it was" test "$(cat "$settings")" = "{ $place }"
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the window opens"
fi

# Another program's window under the strip's text, which logs the left button presses it is
# given; black, as the strip's text is read light on dark. Under Wine only a window of Wine's own
# can be beneath: Wine sends a click on a mouse-transparent window to the window under it.
beneath_log=$tmp/beneath.log
wine "$bin/nowstrip_click_log.exe" 100 120 1100 200 >"$beneath_log" 2>&1 &
beneath_pid=$!
for _ in $(seq 100); do
  grep -qs shown "$beneath_log" && break
  sleep 0.1
done
# click_beneath <word>: a left click on the word's ink; sets reached when the window beneath
# logged it.
click_beneath() {
  local before
  reached=false
  before=$(grep -c press "$beneath_log")
  press_word 1 "$1" || return 1
  for _ in $(seq 20); do
    if [ "$(grep -c press "$beneath_log")" -gt "$before" ]; then
      reached=true
      return 0
    fi
    sleep 0.1
  done
}
click_reaches_beneath() { click_beneath "$1" && $reached; }
click_stays_with_strip() { click_beneath "$1" && ! $reached; }

echo "== Click Through"
printf '{ %s, "click_through": true }\n' "$place" >"$settings"
if start_strip "$exe" "${session[@]}"; then
  check "the strip is drawn over the window beneath" wait_for_words 15 Marble Harbour
  check "a click on the strip's text reaches the window beneath" click_reaches_beneath Harbour
  check "a second start ends with 0" timeout 20 wine "$exe"
  # Taking the mouse again, the window is made anew.
  sleep 1
  window=$(xdotool search --onlyvisible --name '^nowstrip$' 2>/dev/null | head -1)
  wait_for_words 10 Harbour >/dev/null
  check "  the next click on the text stays with the strip" click_stays_with_strip Harbour
  check "  the right button opens the strip's menu" open_menu Harbour
  xdotool key Escape
  check "  settings.json keeps Click Through for the next start" \
    grep -q '"click_through": true' "$settings"
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the window opens"
fi
kill "$beneath_pid" 2>/dev/null
wait "$beneath_pid" 2>/dev/null

finish_checks
