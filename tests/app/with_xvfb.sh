#!/usr/bin/env bash
# Runs a command on a private Xvfb display with the xcb platform. Exit 77 (skipped) when Xvfb or
# xdotool is missing, except under CI, where that is a failure.
#   with_xvfb.sh [--wm] command...
# --wm: with a window manager that reparents (openbox) and a compositor (xcompmgr), as on a desktop.
set -euo pipefail
wm=false
if [ "${1:-}" = --wm ]; then
  wm=true
  shift
fi
tools=(Xvfb xdotool)
$wm && tools+=(openbox xcompmgr xprop)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/setup.sh --tests)" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done
tmp=$(mktemp -d)
# -displayfd picks a free display and writes its number once the server accepts clients.
# -noreset: by default the server resets when its last client leaves, and a program connecting
# just then loses its connection while it sets up ("could not load the Qt platform plugin").
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
helpers=()
trap 'kill "${helpers[@]}" "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY QT_QPA_PLATFORM=xcb
if $wm; then
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  helpers+=($!)
  xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
  helpers+=($!)
  # The manager is in charge once it names itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    { echo "openbox did not start" >&2; cat "$tmp/openbox.log" >&2; exit 1; }
fi
"$@"
