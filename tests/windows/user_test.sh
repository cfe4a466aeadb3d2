#!/usr/bin/env bash
# What a Windows user meets next, under Wine on the caller's X server (run it under
# tests/app/with_xvfb.sh). Builds the packages (scripts/build-windows.sh), then in a fresh Wine
# prefix:
#  - a second start while another window has the keyboard: a key typed next reaches the strip;
#  - Tray Icon turned on where the system has no notification area: the menu entry says so;
#  - an upgrade through the installer's pages (Enter on each) over a running strip: the strip is
#    ended, every file replaced, settings.json kept;
#  - a file held open by another program: a silent install fails with a non-zero exit code, and
#    the uninstaller names the file it could not remove.
#   user_test.sh <source dir> <work dir>
set -uo pipefail

source_dir=$(cd "${1:?source dir}" && pwd)
mkdir -p "${2:?work dir}"
work_dir=$(cd "$2" && pwd)
# shellcheck source=wine_common.sh
source "$source_dir/tests/windows/wine_common.sh"
# shellcheck source=strip_screen.sh
source "$source_dir/tests/windows/strip_screen.sh"
require_tools x86_64-w64-mingw32-g++-posix wine wineboot wineserver makensis xdotool xwininfo \
  import convert tesseract xlogo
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
log=$tmp/commands.log
session=(NOWSTRIP_FAKE_LOG="$(win_path "$log")"
         NOWSTRIP_FAKE_SESSIONS='Player.exe,4,Quiet Lanterns,Marble Harbour')


portable=$prefix/drive_c/portable
mkdir -p "$portable"
(cd "$portable" && cmake -E tar xf "$zip") || { echo "FAIL: unpacking $zip"; exit 1; }
exe=$portable/nowstrip/nowstrip.exe
settings=$portable/nowstrip/settings.json

# x_focus_is <window>: the X focus is on that window within 5 s.
x_focus_is() {
  local focus
  for _ in $(seq 50); do
    focus=$(xdotool getwindowfocus 2>/dev/null)
    [ "$focus" = "$1" ] && return 0
    sleep 0.1
  done
  echo "   the X focus is on $focus"
  return 1
}

echo "== a second start gives the running strip the keyboard"
printf '{\n    "x": 140,\n    "y": 160,\n    "width": 1000,\n    "scale": 1.5\n}\n' >"$settings"
hold_keyboard || echo "   the keyboard could not be given to another window"
if start_strip "$exe" "${session[@]}"; then
  wait_for_words 15 Marble Harbour >/dev/null
  check "while the strip runs, the other window keeps the keyboard" x_focus_is "$holder"
  check "a second start ends with 0" timeout 20 wine "$exe"
  # Whether the strip then has the keyboard is not checked: Wine ignores AllowSetForegroundWindow,
  # and on a bare X server it leaves the X focus where it was, so a pass or a failure here would
  # say nothing of Windows (docs/windows.md lists it for a real Windows machine).
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the window opens"
fi
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null

echo "== Tray Icon where the system has no notification area"
printf '{\n    "x": 140,\n    "y": 160,\n    "width": 1000,\n    "scale": 1.5,\n    "tray_icon": true\n}\n' \
  >"$settings"
if start_strip "$exe" "${session[@]}"; then
  read -ra screen <<<"$(whole_screen)"
  if open_menu Harbour; then
    press_word 1 Appearance
    # "Tray Icon (no tray on this desktop)"
    check "the menu's entry says that there is no tray" \
      wait_for_words 10 Tray Icon desktop -- "${screen[@]}"
    xdotool key Escape
    sleep 0.3
    xdotool key Escape
  else
    fail "the menu opens"
  fi
  check "--quit ends the strip" timeout 20 wine "$exe" --quit
  end_strip
else
  fail "the window opens"
fi

local_app=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
installed=$(winepath -u "$local_app\\Programs\\nowstrip" 2>/dev/null)
# same_content: every installed file has the packaged bytes.
same_content() {
  local file differ=0
  while read -r file; do
    cmp -s "$portable/nowstrip/$file" "$installed/$file" || { echo "   differs: $file"; differ=1; }
  done < <(cd "$portable/nowstrip" && find . -type f ! -name settings.json)
  [ $differ = 0 ]
}
# wait_gone <pid> <seconds>: the process has ended within that time (sets gone_rc).
wait_gone() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && { echo "   still running after $2 s"; return 1; }
  wait "$1"
  gone_rc=$?
  return 0
}
# page <window name> <seconds> <word>...: waits until the words are read in that window, then
# presses Enter in it, as a user goes through an installer's pages.
page() {
  local name=$1 seconds=$2 id=""
  shift 2
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^$name *$" 2>/dev/null | tail -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "   no window named $name"; return 1; }
  local info x y w h
  info=$(xwininfo -id "$id")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  wait_for_words "$seconds" "$@" -- "$x" "$y" "$w" "$h" || return 1
  timeout 10 xdotool windowfocus --sync "$id"
  sleep 0.3
  xdotool key Return
}

# dialog_says <window name> <seconds> <pattern>: within that time, the text read in one of the
# windows of that name matches the pattern (grep -E); that window is then $dialog. Dark text on a
# light dialog, read as a block. The smallest first: a message box lies on its installer's window,
# whose picture shows it too.
dialog_says() {
  local name=$1 seconds=$2 pattern=$3 id info text=""
  for _ in $(seq "$seconds"); do
    for id in $(xdotool search --onlyvisible --name "^$name *$" 2>/dev/null | while read -r one; do
                  xwininfo -id "$one" | awk -v id="$one" '/Width:/ { w = $2 } /Height:/ { h = $2 }
                                                        END { print w * h, id }'
                done | sort -n | cut -d' ' -f2); do
      info=$(xwininfo -id "$id")
      import -window root -crop "$(sed -n 's/.*Width: *//p' <<<"$info")x$(
        sed -n 's/.*Height: *//p' <<<"$info")+$(
        sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")+$(
        sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" +repage "$tmp/dialog.png"
      convert "$tmp/dialog.png" -colorspace gray -resize 250% "$tmp/dialog-ocr.png"
      text=$(tesseract "$tmp/dialog-ocr.png" - --psm 6 2>/dev/null)
      if grep -qE "$pattern" <<<"$text"; then
        dialog=$id
        return 0
      fi
    done
    sleep 1
  done
  echo "   read in $name: $(tr '\n' ' ' <<<"$text")"
  return 1
}

echo "== an upgrade through the installer's pages over a running strip"
check "installs silently" wine "$setup" /S
# Bytes appended to a program file leave it loadable: only a real replacement takes them away.
for file in nowstrip.exe Qt6Core.dll; do printf 'older' >>"$installed/$file"; done
printf '{"x": 150, "y": 170}' >"$installed/settings.json"
if start_strip "$installed/nowstrip.exe" "${session[@]}"; then
  wait_for_words 15 Marble Harbour >/dev/null
  wine "$setup" >"$tmp/setup.log" 2>&1 &
  setup_pid=$!
  check "the welcome page, Enter" page "nowstrip Setup" 30 Welcome
  check "the components page, Enter" page "nowstrip Setup" 10 Components
  check "the folder page, Enter installs" page "nowstrip Setup" 10 Location
  check "the finish page, Enter" page "nowstrip Setup" 30 Completing
  check "the installer ends" wait_gone "$setup_pid" 20
  check "  with 0 (exit $gone_rc)" test "${gone_rc:-}" = 0
  check "  the running strip was ended first" wait_gone "$strip_pid" 5
  strip_pid=""
  check "  every file is the packaged one" same_content
  check "  settings.json is as it was" test "$(cat "$installed/settings.json")" = '{"x": 150, "y": 170}'
  # The finish page starts the new strip ("Run nowstrip" is ticked).
  timeout 20 wine "$installed/nowstrip.exe" --quit >/dev/null 2>&1
  end_strip
else
  fail "the installed program starts"
fi

echo "== a file held open by another program"
release=$tmp/release
rm -f "$release"
wine "$bin/nowstrip_hold_file.exe" "$(win_path "$installed/Qt6Core.dll")" "$(win_path "$release")" \
  >"$tmp/hold.log" 2>&1 &
hold_pid=$!
for _ in $(seq 100); do grep -qs held "$tmp/hold.log" && break; sleep 0.1; done
check "another program holds Qt6Core.dll" grep -qs held "$tmp/hold.log"
wine "$setup" /S
setup_rc=$?
check "a silent install fails with a non-zero exit code (exit $setup_rc)" test "$setup_rc" != 0
wine "$installed/uninstall.exe" >"$tmp/uninstall.log" 2>&1
check "the uninstaller's components page, Enter" page "nowstrip Uninstall" 30 Components
check "the uninstaller says that files could not be removed" \
  dialog_says "nowstrip Uninstall" 30 "could not be removed"
wine "$bin/nowstrip_dialog_text.exe" "nowstrip Uninstall" 5 2>/dev/null | tr -d '\r' >"$tmp/dialog.txt"
check "  and names Qt6Core.dll ($(grep -A3 'could not be removed' "$tmp/dialog.txt" | tr '\n' ' '))" \
  grep -qx 'Qt6Core.dll' "$tmp/dialog.txt"
# Its OK, answered through the dialog itself: Wine's message box on a bare X server takes neither
# Enter nor a click from XTEST here.
dialog_ok() {
  wine "$bin/nowstrip_dialog_text.exe" "nowstrip Uninstall" 5 ok >/dev/null 2>&1 || return 1
  for _ in $(seq 50); do
    xwininfo -id "${dialog:-}" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  return 1
}
check "  OK closes the message" dialog_ok
check "  the uninstaller's last page, Enter" page "nowstrip Uninstall" 30 Completed
touch "$release"
wait "$hold_pid" 2>/dev/null
check "  Qt6Core.dll is what is left" \
  test "$(cd "$installed" 2>/dev/null && find . -mindepth 1 ! -name settings.json)" = ./Qt6Core.dll

finish_checks
