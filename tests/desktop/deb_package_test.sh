#!/usr/bin/env bash
# Builds the Debian package, installs it for real, starts the installed program from its desktop
# entry as an ordinary user in a Wayland-like session with an X server beside it, and checks that
# it shows its window on X, keeps its settings in that user's config folder and quits with 0 from
# its menu. The package is removed again at the end.
#   deb_package_test.sh BUILD_DIR
# Needs root (it installs a package). Exit 77 (skipped) when that or a tool is missing, except
# under CI, where that is a failure.
set -euo pipefail
build=$1
app_id=${NOWSTRIP_APP_ID:?}

skip() {
  echo "skipped: $*" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
for tool in cpack dpkg-shlibdeps apt-get Xvfb xdotool setpriv; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh --tests)"
done
if dpkg-query -W -f='${Status}' nowstrip 2>/dev/null | grep -q 'install ok installed'; then
  skip "a nowstrip package is already installed here; leaving it alone"
fi

tmp=$(mktemp -d)
chmod 755 "$tmp"
xvfb='' app='' installed=''
cleanup() {
  set +e
  if [ -n "$app" ]; then kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  if [ -n "$installed" ]; then
    apt-get -o DPkg::Lock::Timeout=900 -qq remove -y nowstrip >/dev/null || echo "could not remove the package" >&2
  fi
  [ -e /usr/bin/nowstrip ] && echo "the package left /usr/bin/nowstrip behind" >&2
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$tmp"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }; done
  exit 1
}

# --- build and install the package
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || fail "cpack"
deb=$(ls "$tmp"/pkg/nowstrip_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "the package does not depend on Qt Widgets"
export DEBIAN_FRONTEND=noninteractive
installed=1
apt-get -o DPkg::Lock::Timeout=900 -qq install -y "$deb" >"$tmp/apt.log" 2>&1 || fail "apt-get install"
for f in /usr/bin/nowstrip /usr/share/applications/$app_id.desktop \
         /usr/share/icons/hicolor/scalable/apps/$app_id.svg /usr/share/metainfo/$app_id.metainfo.xml; do
  [ -f "$f" ] || fail "$f was not installed"
done
read -ra exec_line <<<"$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop")"

# --- an X server, and a user whose settings live in a fresh home
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb died"
  sleep 0.1
done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY

home=$tmp/home
config=$home/.config/nowstrip
mkdir -p "$config"
echo '{"x": 300, "y": 400}' >"$config/settings.json"
chown -R 65534:65534 "$home"

# WAYLAND_DISPLAY names no real socket: a program that tried Wayland would show up in its maps.
setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
  XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=nowstrip-test-none \
  "${exec_line[@]}" >"$tmp/app.log" 2>&1 &
app=$!

window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --class '^nowstrip$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before showing its window"
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
grep -qi wayland "/proc/$app/maps" && fail "the program tried Wayland despite the X server beside it"
geometry() { xdotool getwindowgeometry "$window" | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p'; }
position=
for _ in $(seq 50); do
  position=$(geometry)
  [ "$position" = "300 400" ] && break
  sleep 0.1
done
[ "$position" = "300 400" ] || fail "window at '$position', not where the user's settings.json puts it (300 400)"
echo "window $window shown at $position from $config/settings.json"

# --- a drag commits the new position to the user's config folder, not beside the program
xdotool mousemove --sync 400 450 mousedown 1 mousemove --sync 450 480 mousemove --sync 500 500 mouseup 1
for _ in $(seq 50); do
  grep -q '"x": *400' "$config/settings.json" && break
  sleep 0.1
done
grep -q '"x": *400' "$config/settings.json" || fail "the drag was not saved in $config/settings.json"
[ -e /usr/bin/settings.json ] && fail "settings were written beside the installed program"

# --- Quit from the right-click menu ends the program with 0
xdotool mousemove --sync 550 550 click 3
sleep 1
# The menu holds the keyboard: Up wraps to its last entry, "Quit".
xdotool key Up Return
for _ in $(seq 150); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not quit"
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || fail "exit code $status after Quit"
echo "quit with exit code 0"
