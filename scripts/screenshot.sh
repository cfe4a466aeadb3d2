#!/usr/bin/env bash
# Takes docs/screenshot.png: the strip under Xvfb with a compositor (so its background is really
# transparent), over a gradient backdrop, showing whatever the poller finds on the session bus.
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

mkdir -p "$work/app"
cp "$build/bin/nowstrip" "$work/app/"
printf '%s' '{"x": 70, "y": 40}' > "$work/app/settings.json"
QT_QPA_PLATFORM=xcb "$work/app/nowstrip" >/dev/null 2>&1 & pids+=($!)
sleep "${SCREENSHOT_WAIT:-4}"
import -window root -crop 900x260+0+0 "$out"
echo "wrote $out"
