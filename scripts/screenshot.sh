#!/usr/bin/env bash
# Takes docs/screenshot.png: the strip under Xvfb with a compositor (so its background is really
# transparent), over a gradient backdrop, following a VLC that plays a tagged tone on a private
# session bus. Needs root (VLC runs as nobody) and the packages of scripts/setup.sh --tests.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screenshot.png}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 900x260x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xcompmgr >/dev/null 2>&1 & pids+=($!)
convert -size 900x260 gradient:'#24405f-#8c5a7a' "$work/backdrop.png"
display -geometry +0+0 "$work/backdrop.png" & pids+=($!)
sleep 1

# a private bus that the unprivileged VLC may join too
chmod 755 "$work"
cat > "$work/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 > "$work/bus.addr" 2>/dev/null & pids+=($!)
for _ in $(seq 50); do [ -s "$work/bus.addr" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.addr")
export DBUS_SESSION_BUS_ADDRESS
sox -n -r 44100 -c 2 --comment "TITLE=Evening Lights Over the Harbour (Extended Mix)" \
    --add-comment "ARTIST=The Quiet Arcade" "$work/track.ogg" synth 60 sine 440 vol 0.1
mkdir -m 700 "$work/vlc" && chown 65534:65534 "$work/vlc"
setpriv --reuid=65534 --regid=65534 --clear-groups env -u DISPLAY HOME="$work/vlc" \
  cvlc --no-video --aout=dummy --loop "$work/track.ogg" >/dev/null 2>&1 & pids+=($!)
sleep 2

mkdir -p "$work/app"
cp "$build/bin/nowstrip" "$work/app/"
printf '%s' '{"x": 70, "y": 40}' > "$work/app/settings.json"
QT_QPA_PLATFORM=xcb "$work/app/nowstrip" >/dev/null 2>&1 & pids+=($!)
sleep "${SCREENSHOT_WAIT:-4}"
import -window root -crop 900x260+0+0 "$out"
echo "wrote $out"
