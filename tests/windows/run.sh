#!/usr/bin/env bash
# Cross-builds the Windows media backend, its console driver and a test provider DLL with MinGW,
# then runs them under Wine in a throw-away prefix: first against the real (absent) system
# service, then against the provider registered as the manager class.
#   tests/windows/run.sh <source dir> <work dir>
# Exit 77 (skipped) when MinGW or Wine is missing, unless CI=true, where that is a failure.
set -uo pipefail

source_dir=$(cd "${1:?source dir}" && pwd)
work_dir=${2:?work dir}
mkdir -p "$work_dir"
work_dir=$(cd "$work_dir" && pwd)

source "$source_dir/tests/windows/wine_common.sh"
require_tools x86_64-w64-mingw32-g++-posix wine wineboot wineserver

build="$work_dir/cross-build"
echo "== cross-building into $build"
build_provider "$source_dir" "$build" || exit 1
bin="$build/bin"

unset DISPLAY WAYLAND_DISPLAY
echo "== creating a Wine prefix"
new_prefix

failures=0
out="" rc=0 elapsed_ms=0
log="$prefix/commands.log"
export NOWSTRIP_FAKE_LOG
NOWSTRIP_FAKE_LOG=$(win_path "$log")

# run <exe> [args...]: sets out (stdout without CRs), rc and elapsed_ms
run() {
  local exe=$1
  shift
  rm -f "$log"
  local begin
  begin=$(date +%s%N)
  out=$(timeout 60 wine "$bin/$exe" "$@" 2>"$prefix/stderr" | tr -d '\r')
  rc=${PIPESTATUS[0]}
  elapsed_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
  if grep -qiE "unhandled exception|page fault|backtrace" "$prefix/stderr"; then
    echo "   crash output:"
    cat "$prefix/stderr"
    rc=99
  elif [ "$rc" -gt 128 ]; then
    # Wine itself died of a signal, below any Windows exception handling
    echo "   $exe killed by signal $((rc - 128)); stderr:"
    sed 's/^/   | /' "$prefix/stderr"
  fi
}

pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  echo "   exit code $rc after $elapsed_ms ms; output:"
  printf '%s\n' "$out" | sed 's/^/   | /'
  failures=$((failures + 1))
}

# expect <name> <exit code> <expected output> [expected command log]
expect() {
  local name=$1 want_rc=$2 want_out=$3 want_log=${4-}
  local got_log=""
  [ -f "$log" ] && got_log=$(tr -d '\r' <"$log")
  if [ "$rc" = "$want_rc" ] && [ "$out" = "$want_out" ] && [ "$got_log" = "$want_log" ]; then
    pass "$name"
  else
    fail "$name"
    [ "$got_log" = "$want_log" ] || printf '   command log was: %s\n   expected:        %s\n' "$got_log" "$want_log"
    [ "$out" = "$want_out" ] || printf '   expected output:\n%s\n' "$want_out" | sed 's/^/   | /'
  fi
}

tab=$'\t'

echo "== the real service (no provider registered)"
run nowstrip-sessions.exe
expect "unregistered class: service unavailable, clean exit" 2 "service unavailable"
if [ "$elapsed_ms" -lt 3000 ]; then pass "unavailable within 3 s (took $elapsed_ms ms)"; else fail "unavailable too slowly"; fi
run nowstrip-sessions.exe play
expect "command with the service unavailable does nothing" 2 "service unavailable"

echo "== the test provider"
register_provider "$bin/nowstrip_test_provider.dll"

# Spötify.exe / "Café ♫" / Björk, and a Cyrillic id, percent-encoded for the environment.
export NOWSTRIP_FAKE_SESSIONS='Sp%C3%B6tify.exe,5,Caf%C3%A9 %E2%99%AB,Bj%C3%B6rk;%D0%9F%D0%BB%D0%B5%D0%B5%D1%80,-,-,;Browser,x,x,;Empty,3,,'
for delay in 20 0; do
  NOWSTRIP_FAKE_DELAY_MS=$delay run nowstrip-sessions.exe list
  expect "listing in order, UTF-8 texts, absent and failing parts (operations take $delay ms)" 0 \
"session${tab}0${tab}Spötify.exe${tab}5${tab}Café ♫${tab}Björk
session${tab}1${tab}Плеер${tab}(absent)${tab}(absent)${tab}(absent)
session${tab}2${tab}Browser${tab}(failed)${tab}(failed)${tab}(failed)
session${tab}3${tab}Empty${tab}3${tab}${tab}
selected${tab}Empty
player${tab}Spötify.exe${tab}Spötify.exe
player${tab}Плеер${tab}Плеер
player${tab}Browser${tab}Browser
player${tab}Empty${tab}Empty"
done

# name | sessions | selected
while IFS='|' read -r name sessions selected; do
  NOWSTRIP_FAKE_SESSIONS=$sessions run nowstrip-sessions.exe list
  got=$(printf '%s\n' "$out" | sed -n 's/^selected\t//p')
  if [ "$rc" = 0 ] && [ "$got" = "$selected" ]; then pass "selection: $name"; else fail "selection: $name (want $selected)"; fi
done <<'TABLE'
first playing after ignored ids|WallpaperEngine,4,a,b;Player.MPV,4,a,b;smpvx,4,a,b;Paused,5,a,b;Pl%C3%A4yer1,4,a,b;Player2,4,a,b|Pläyer1
last remaining when none plays|One,5,a,b;Two,x,a,b;LivelyWallpaper,4,a,b|Two
absent playback info is not playing|One,-,a,b;Two,4,a,b;Three,-,a,b|Two
every session ignored|mpv,4,a,b;LIVELY,4,a,b|(none)
no sessions||(none)
TABLE

# pinned id | sessions | selected
while IFS='|' read -r pin sessions selected; do
  NOWSTRIP_FAKE_SESSIONS=$sessions run nowstrip-sessions.exe --pin "$pin" list
  got=$(printf '%s\n' "$out" | sed -n 's/^selected\t//p')
  if [ "$rc" = 0 ] && [ "$got" = "$selected" ]; then pass "pinned $pin: $selected"; else fail "pinned $pin (want $selected)"; fi
done <<'TABLE'
Paused|Player1,4,a,b;Paused,5,a,b|Paused
Gone|Player1,5,a,b;Player2,4,a,b|Player2
Failing|Failing,x,a,b;Player1,4,a,b|Player1
mpv|mpv,4,a,b;Player1,5,a,b|Player1
TABLE
NOWSTRIP_FAKE_SESSIONS='Player1,4,a,b;Paused,5,t,a' run nowstrip-sessions.exe --pin Paused play
expect "command reaches the pinned session" 0 "sent${tab}play${tab}Paused" "play Paused"

export NOWSTRIP_FAKE_SESSIONS='mpv,4,a,b;Sp%C3%B6tify.exe,4,t,a;Other,4,t,a'
for command in play:play pause:pause next:next prev:previous; do
  word=${command%%:*}
  run nowstrip-sessions.exe "$word"
  expect "command $word reaches the selected session" 0 "sent${tab}${word}${tab}Spötify.exe" "${command##*:} Spötify.exe"
done
NOWSTRIP_FAKE_SESSIONS='mpv,4,a,b' run nowstrip-sessions.exe next
expect "command without a session calls nothing" 0 "sent${tab}next${tab}(none)" ""

NOWSTRIP_FAKE_LISTING=null run nowstrip-sessions.exe list
expect "absent session list: no session" 0 "selected${tab}(none)"
NOWSTRIP_FAKE_LISTING=fail run nowstrip-sessions.exe list
expect "failing session list" 4 "listing failed"
NOWSTRIP_FAKE_REQUEST=null run nowstrip-sessions.exe list
expect "manager request completing without a manager: no session" 0 "selected${tab}(none)"
for request in error refuse; do
  NOWSTRIP_FAKE_REQUEST=$request run nowstrip-sessions.exe play
  expect "manager request fails ($request)" 3 "manager request failed" ""
done

NOWSTRIP_FAKE_REQUEST=hang run nowstrip-sessions.exe list
expect "manager request that never completes is cancelled" 3 "manager request failed" "cancel RequestAsync"
if [ "$elapsed_ms" -ge 1000 ] && [ "$elapsed_ms" -lt 5000 ]; then
  pass "gave up after the 1 s bound (took $elapsed_ms ms)"
else
  fail "timeout bound (took $elapsed_ms ms, want 1–5 s)"
fi

for marshal in 0 1; do
  NOWSTRIP_FAKE_MARSHAL=$marshal NOWSTRIP_FAKE_SESSIONS='Sp%C3%B6tify.exe,5,Caf%C3%A9,Bj%C3%B6rk' \
    run nowstrip_apartment_check.exe
  expect "single-threaded caller sends while a multithreaded poller reads (handlers marshalled: $marshal)" 0 \
"gui thread${tab}sent play
poller thread${tab}Café" "play Spötify.exe"
done

run nowstrip_handler_check.exe
expect "completion handler marshals through the free-threaded marshaler" 0 \
"ok${tab}created
ok${tab}answers IMarshal
ok${tab}through the free-threaded marshaler
ok${tab}same identity
ok${tab}marshals across threads
ok${tab}unmarshals to the handler itself
ok${tab}called while the single-threaded caller waits"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
