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

# shellcheck source=wine_common.sh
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
"session${tab}0${tab}Spötify.exe${tab}PAUSED${tab}Café ♫${tab}Björk
session${tab}1${tab}Плеер${tab}(absent)${tab}(absent)${tab}(absent)
session${tab}2${tab}Browser${tab}(failed)${tab}(failed)${tab}(failed)
session${tab}3${tab}Empty${tab}STOPPED${tab}${tab}
selected${tab}Empty
player${tab}Spötify.exe${tab}Spötify.exe
player${tab}Плеер${tab}Плеер
player${tab}Browser${tab}Browser
player${tab}Empty${tab}Empty"
done

# The session's playback status number, as the backend reports it: a state beyond playing and
# paused, known or not, is stopped.
while IFS='|' read -r number want; do
  NOWSTRIP_FAKE_SESSIONS="A,$number,t,a" run nowstrip-sessions.exe list
  got=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "session" { print $4 }')
  if [ "$rc" = 0 ] && [ "$got" = "$want" ]; then pass "status $number: $want"; else fail "status $number (want $want)"; fi
done <<'TABLE'
0|STOPPED
1|STOPPED
2|STOPPED
3|STOPPED
4|PLAYING
5|PAUSED
6|STOPPED
-1|STOPPED
-|(absent)
x|(failed)
TABLE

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
# The manager request failing: the listing fails meanwhile (the mirror asks again, see below).
for request in error refuse; do
  NOWSTRIP_FAKE_REQUEST=$request run nowstrip-sessions.exe list
  expect "manager request fails ($request): the listing fails" 4 "listing failed" ""
  NOWSTRIP_FAKE_REQUEST=$request run nowstrip-sessions.exe play
  expect "manager request fails ($request): a command calls nothing" 0 "sent${tab}play${tab}(none)" ""
done

NOWSTRIP_FAKE_REQUEST=hang run nowstrip-sessions.exe list
expect "manager request that never completes: the listing fails, the request is cancelled at exit" \
  4 "listing failed" "cancel RequestAsync"
if [ "$elapsed_ms" -lt 3000 ]; then
  pass "  and the driver did not wait for it (took $elapsed_ms ms)"
else
  fail "  the driver waited for it (took $elapsed_ms ms, want < 3 s)"
fi

for marshal in 0 1; do
  NOWSTRIP_FAKE_MARSHAL=$marshal NOWSTRIP_FAKE_SESSIONS='Sp%C3%B6tify.exe,5,Caf%C3%A9,Bj%C3%B6rk' \
    run nowstrip_apartment_check.exe
  expect "single-threaded caller sends while a multithreaded poller reads (handlers marshalled: $marshal)" 0 \
"gui thread${tab}sent play
poller thread${tab}Café" "play Spötify.exe"
done

run nowstrip_handler_check.exe
want=""
for delegate in completion SessionsChanged PlaybackInfoChanged MediaPropertiesChanged; do
  for what in created "answers its interface id" "answers IAgileObject" "answers IMarshal" \
      "through the free-threaded marshaler" "same identity" "marshals across threads" \
      "unmarshals to the delegate itself" "called while the single-threaded caller waits"; do
    want+="ok${tab}${delegate}${tab}${what}"$'\n'
  done
done
expect "completion and event handlers marshal through the free-threaded marshaler" 0 "${want%$'\n'}"

run nowstrip_interface_id_check.exe
if [ "$rc" = 0 ] && [ "$(grep -c '^ok' <<<"$out")" = 10 ]; then
  pass "the ten parameterised interface ids derived again from their signatures"
else
  fail "the parameterised interface ids derived again from their signatures"
fi

echo "== the poll loop, the provider's events, a hung session"
event_log="$prefix/events.log"
export NOWSTRIP_FAKE_EVENT_LOG
NOWSTRIP_FAKE_EVENT_LOG=$(win_path "$event_log")
TICK=250
# Reading a session after its event, and Wine's scheduling on a busy machine.
SLACK=150

# watch_run [--pin ID] <ms> [WORD@AT...]: the console driver's poll loop for <ms>, then its Quit.
# Sets out, rc, events (the provider's event log) and exit_ms, from the driver's "quit" line to
# the end of the process by this script's clock.
watch_run() {
  local pin=()
  [ "$1" = --pin ] && { pin=(--pin "$2"); shift 2; }
  rm -f "$log" "$event_log" "$prefix/watch.out"
  timeout 120 wine "$bin/nowstrip-sessions.exe" "${pin[@]}" watch "$@" >"$prefix/watch.out" \
    2>"$prefix/stderr" &
  local pid=$! seen="" end
  while kill -0 "$pid" 2>/dev/null; do
    [ -z "$seen" ] && grep -q '^quit' "$prefix/watch.out" && seen=$(date +%s%N)
    sleep 0.01
  done
  wait "$pid"
  rc=$?
  end=$(date +%s%N)
  exit_ms=$(( (end - ${seen:-$end}) / 1000000 ))
  out=$(tr -d '\r' <"$prefix/watch.out")
  events=$(tr -d '\r' <"$event_log" 2>/dev/null)
  if grep -qiE "unhandled exception|page fault|backtrace" "$prefix/stderr"; then
    cat "$prefix/stderr"
    rc=99
  fi
}

# The ms of the first tick at or after <from> whose snapshot is <title	artist	STATUS>.
first_showing() {
  printf '%s\n' "$out" | awk -F'\t' -v from="$1" -v want="$2" \
    '$1 == "tick" && $2 >= from && ($3 "\t" $4 "\t" $5) == want { print $2; exit }'
}
# Whether every tick from <from> on shows <snapshot>.
stays() {
  printf '%s\n' "$out" | awk -F'\t' -v from="$1" -v want="$2" \
    '$1 == "tick" && $2 >= from && ($3 "\t" $4 "\t" $5) != want { bad = 1 } END { exit bad }'
}
change_at() { printf '%s\n' "$events" | awk -F'\t' '$2 == "change" { print $1; exit }'; }
# Whether every subscription the provider saw was removed again.
all_unsubscribed() {
  [ "$(printf '%s\n' "$events" | awk -F'\t' '$2 == "subscribe" { $1 = $2 = ""; print }' | sort)" = \
    "$(printf '%s\n' "$events" | awk -F'\t' '$2 == "unsubscribe" { $1 = $2 = ""; print }' | sort)" ]
}

# A change in the provider reaches the snapshot by its event, within one tick; one whose event
# goes missing ("~") by the safety net, which reads every session again once its last read is
# 10 s old (looked for every 2 s).
# name | sessions | change at 1 s | snapshot after it | by (event or safety net) | handlers
# reach the raising thread only by COM marshalling
while IFS='|' read -r name sessions change after by marshal; do
  length=3000
  [ "$by" = "safety net" ] && length=14500
  NOWSTRIP_FAKE_SESSIONS=$sessions NOWSTRIP_FAKE_CHANGES="1000,$change" \
    NOWSTRIP_FAKE_MARSHAL=$marshal watch_run $length
  changed=$(change_at)
  shown=$(first_showing "${changed:-0}" "$after")
  if [ "$rc" = 0 ] && [ -n "$changed" ] && [ -n "$shown" ]; then
    delay=$((shown - changed))
    if [ "$by" = event ]; then
      limit=$((TICK + SLACK))
      in_time=$([ "$delay" -le "$limit" ] && echo yes)
    else
      limit=$((10000 + 2000 + TICK + SLACK))
      in_time=$([ "$delay" -gt $((TICK + SLACK)) ] && [ "$delay" -le "$limit" ] && echo yes)
    fi
    if [ "$in_time" = yes ] && stays "$shown" "$after"; then
      pass "$name: shown $delay ms after the change, by the $by"
    else
      fail "$name: shown $delay ms after the change (by the $by: want at most $limit)"
    fi
  else
    fail "$name: never shown (change at ${changed:-never})"
  fi
  if all_unsubscribed; then pass "  every subscription removed"; else fail "  subscriptions left: $events"; fi
done <<'TABLE'
status|A,5,Song A,Art A;B,5,Song B,Art B|status,0,4|Song A	Art A	PLAYING|event|0
title|A,4,Song A,Art A|title,0,Other%20Song|Other Song	Art A	PLAYING|event|0
session added|A,5,Song A,Art A|add,C,4,Song C,Art C|Song C	Art C	PLAYING|event|0
session removed|A,4,Song A,Art A;B,5,Song B,Art B|remove,0|Song B	Art B	PAUSED|event|0
status, handlers marshalled|A,5,Song A,Art A;B,5,Song B,Art B|status,0,4|Song A	Art A	PLAYING|event|1
session added, handlers marshalled|A,5,Song A,Art A|add,C,4,Song C,Art C|Song C	Art C	PLAYING|event|1
status, its event missed|A,5,Song A,Art A|~status,0,4|Song A	Art A	PLAYING|safety net|0
session added, its event missed|A,5,Song A,Art A|~add,C,4,Song C,Art C|Song C	Art C	PLAYING|safety net|0
TABLE

# A session that never returns from any call: the ticks go on every 0.25 s, a click returns at
# once and reaches the other session, Quit takes less than 1 s. A pin on the hung session leaves
# the choice to the rule.
# name | pin | sessions | clicks | the other session's snapshot | command log (";" between lines)
while IFS='|' read -r name pin sessions clicks other want_log; do
  pinned=()
  [ -n "$pin" ] && pinned=(--pin "$pin")
  # shellcheck disable=SC2086
  NOWSTRIP_FAKE_SESSIONS=$sessions watch_run "${pinned[@]}" 3000 $clicks
  gaps=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "tick" { if (last) print $2 - last; last = $2 }')
  longest=$(printf '%s\n' "$gaps" | sort -n | tail -1)
  ticks=$(printf '%s\n' "$gaps" | grep -c .)
  if [ "$rc" = 0 ] && [ "$ticks" -ge 9 ] && [ "${longest:-9999}" -le $((TICK + SLACK)) ]; then
    pass "$name: $((ticks + 1)) ticks, at most $longest ms apart"
  else
    fail "$name: $((ticks + 1)) ticks, at most ${longest:-?} ms apart"
  fi
  first=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "tick" { print $2; exit }')
  if stays $((first + 1000)) "$other"; then pass "  shows the other session"; else fail "  shows the other session"; fi
  slowest=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "click" { print $4 }' | sort -n | tail -1)
  if [ -n "$slowest" ] && [ "$slowest" -lt 50000 ]; then
    pass "  every click returned at once (slowest after $slowest µs)"
  else
    fail "  a click waited (${slowest:-no click} µs)"
  fi
  got_log=$(tr -d '\r' <"$log" 2>/dev/null | paste -sd';')
  if [ "$got_log" = "$want_log" ]; then pass "  the clicks reached: $want_log"; else fail "  clicks reached: $got_log"; fi
  quit_ms=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "quit" { print $3 }')
  if [ -n "$quit_ms" ] && [ $((quit_ms + exit_ms)) -lt 1000 ]; then
    pass "  Quit ended the process within 1 s ($quit_ms ms, then $exit_ms ms to exit)"
  else
    fail "  Quit took ${quit_ms:-?} ms, then $exit_ms ms to exit"
  fi
done <<'TABLE'
hung first||Stuck,hang,x,x;Other,4,Song O,Art O|play@1000 pause@1500|Song O	Art O	PLAYING|play Other;pause Other
hung last, nothing plays||Other,5,Song O,Art O;Stuck,hang,x,x|next@1000|Song O	Art O	PAUSED|next Other
hung and pinned|Stuck|Stuck,hang,x,x;Other,4,Song O,Art O|prev@1000|Song O	Art O	PLAYING|previous Other
TABLE

# A platform that hands out a new object for a session at every listing: a session is who the
# platform says it is (its application, and which of that application's sessions), so a listing
# (brought by a session that starts or ends at 1 s) starts no watcher again and subscribes to
# nothing twice, except for an application whose number of sessions changed: its sessions are
# watched anew, so no watcher carries over to another session. A session that never answers
# keeps no other from being known. The status change at 2 s reaches the watcher subscribed
# through the object first listed.
# name | wrappers | sessions | changes | sessions subscribed to | shown after the status change
while IFS='|' read -r name wrappers sessions changes want after; do
  NOWSTRIP_FAKE_WRAPPERS=$wrappers NOWSTRIP_FAKE_SESSIONS=$sessions NOWSTRIP_FAKE_CHANGES=$changes \
    watch_run 3000
  subscribed=$(printf '%s\n' "$events" | awk -F'\t' '$2 == "subscribe" && $3 == "PlaybackInfoChanged" { print $4 }' | sort | paste -sd' ')
  if [ "$rc" = 0 ] && [ "$subscribed" = "$want" ]; then
    pass "$name: subscribed to $subscribed"
  else
    fail "$name: subscribed to $subscribed (want $want)"
  fi
  changed=$(printf '%s\n' "$events" | awk -F'\t' '$2 == "change" && $3 == "status" { print $1; exit }')
  shown=$(first_showing "${changed:-0}" "$after")
  if [ -n "$changed" ] && [ -n "$shown" ] && [ $((shown - changed)) -le $((TICK + SLACK)) ]; then
    pass "  $after shown $((shown - changed)) ms after its event"
  else
    fail "  $after shown at ${shown:-never} (event at ${changed:-never})"
  fi
  if all_unsubscribed; then pass "  every subscription removed"; else fail "  subscriptions left: $events"; fi
done <<'TABLE'
new objects at every listing|new|A,5,Song A,Art A;A,5,Song A2,Art A2;B,5,Song B,Art B|1000,add,C,5,Song C,Art C;2000,status,1,4|A A B C|Song A2	Art A2	PLAYING
the same objects at every listing|same|A,5,Song A,Art A;A,5,Song A2,Art A2;B,5,Song B,Art B|1000,add,C,5,Song C,Art C;2000,status,1,4|A A B C|Song A2	Art A2	PLAYING
one of two sessions of A ends, new objects|new|A,5,Song A,Art A;A,5,Song A2,Art A2;B,5,Song B,Art B|1000,remove,0;2000,status,0,4|A A A B|Song A2	Art A2	PLAYING
a hung session listed first, new objects|new|Stuck,hang,x,x;A,5,Song A,Art A;B,5,Song B,Art B|1000,add,C,5,Song C,Art C;2000,status,1,4|A B C|Song A	Art A	PLAYING
TABLE

# The manager's first requests fail: the default snapshot meanwhile, a request every 2 s, and the
# sessions from the first tick after the one that succeeds.
# name | request | sessions | requests that fail
while IFS='|' read -r name request sessions failing; do
  NOWSTRIP_FAKE_REQUEST=$request NOWSTRIP_FAKE_SESSIONS=$sessions watch_run 8500
  requests=$(printf '%s\n' "$events" | awk -F'\t' '$2 == "request" { print $1 }')
  count=$(printf '%s\n' "$requests" | grep -c .)
  closest=$(printf '%s\n' "$requests" | awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n | head -1)
  if [ "$count" = $((failing + 1)) ] && [ "${closest:-0}" -ge 1900 ]; then
    pass "$name: $count requests, at least $closest ms apart"
  else
    fail "$name: $count requests (want $((failing + 1))), at least ${closest:-?} ms apart"
  fi
  granted=$(printf '%s\n' "$requests" | tail -1)
  before=$(printf '%s\n' "$out" | awk -F'\t' -v until="$granted" \
    '$1 == "tick" && $2 < until { n++; if (($3 "\t" $4 "\t" $5) != "Waiting...\tDesktop\tIDLE") bad = 1 }
     END { if (!bad) print n + 0 }')
  if [ -n "$before" ] && [ "$before" -ge 8 ]; then
    pass "  $before ticks of the default snapshot meanwhile"
  else
    fail "  the default snapshot meanwhile (${before:-other snapshots seen})"
  fi
  shown=$(first_showing "${granted:-0}" $'Song A\tArt A\tPLAYING')
  if [ -n "$shown" ] && [ $((shown - granted)) -le $((TICK + SLACK)) ] && stays "$shown" $'Song A\tArt A\tPLAYING'; then
    pass "  the session shown $((shown - granted)) ms after the request that succeeded"
  else
    fail "  the session shown ${shown:-never} (request granted at ${granted:-never})"
  fi
done <<'TABLE'
failing three times|error:3|A,4,Song A,Art A|3
TABLE

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
