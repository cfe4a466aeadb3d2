# shellcheck shell=bash
# Shared by the Wine tests and benchmarks of the Windows program (sourced): start the strip, find
# its window, read what it draws off the X screen, and press on it as a user would. Needs DISPLAY,
# a Wine prefix (wine_common.sh) and $tmp, a folder for screenshots and logs.

strip_pid="" window=""
# start_strip <exe> [VAR=value...]: starts it and waits up to 60 s for its window (sets
# strip_pid, window and start_ms, the time until the window was on screen).
start_strip() { launch_strip visible "$@"; }
# start_unseen_strip <exe> [VAR=value...]: the same, done once its window exists, mapped or not.
start_unseen_strip() { launch_strip any "$@"; }
launch_strip() {
  local filter=() exe=$2 begin
  [ "$1" = visible ] && filter=(--onlyvisible)
  shift 2
  begin=$(date +%s%N)
  # shellcheck disable=SC2154 # tmp is the sourcing script's
  env "$@" wine "$exe" >"$tmp/strip.log" 2>&1 &
  strip_pid=$!
  window=""
  for _ in $(seq 600); do
    window=$(xdotool search "${filter[@]}" --name '^nowstrip$' 2>/dev/null | head -1)
    if [ -n "$window" ]; then
      # shellcheck disable=SC2034 # for the sourcing script
      start_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
      return 0
    fi
    kill -0 "$strip_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "   no window; the program said:"
  sed 's/^/   | /' "$tmp/strip.log"
  return 1
}

# hold_keyboard: another program's window, in the bottom right corner, with the X focus, as the
# window the user types into (sets holder and holder_pid). With no window manager nothing else
# hands the keyboard to anyone.
hold_keyboard() {
  xlogo -geometry 100x100+1170+910 >/dev/null 2>&1 &
  # shellcheck disable=SC2034 # for the sourcing script
  holder_pid=$!
  holder=""
  for _ in $(seq 100); do
    holder=$(xdotool search --onlyvisible --class '^xlogo$' 2>/dev/null | head -1)
    [ -n "$holder" ] && break
    sleep 0.1
  done
  [ -n "$holder" ] && timeout 10 xdotool windowfocus --sync "$holder"
}

# top_windows: the visible windows on the root, one id a line.
top_windows() {
  xdotool search --onlyvisible --maxdepth 1 '' 2>/dev/null | sort
}

# geometry: sets win_x, win_y, win_w, win_h as the X server has them.
geometry() {
  local info
  info=$(xwininfo -id "$window")
  win_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  win_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  win_w=$(sed -n 's/.*Width: *//p' <<<"$info")
  win_h=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# read_screen [x y w h]: what tesseract reads in the window (or the given part of the screen)
# into $words, one word a line with its box in screen coordinates: "<word> <x> <y> <w> <h>",
# stray marks around a word dropped. The strip is light on the dark root: negated and enlarged
# for the reader. The picture stays in $tmp/shot.png, taken at $shot_x, $shot_y.
read_screen() {
  local x y w h
  if [ $# = 4 ]; then
    x=$1 y=$2 w=$3 h=$4
  else
    geometry
    x=$win_x y=$win_y w=$win_w h=$win_h
  fi
  shot_x=$x shot_y=$y
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$tmp/shot.png"
  convert "$tmp/shot.png" -negate -resize 200% "$tmp/ocr.png"
  words=$(tesseract "$tmp/ocr.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v x="$x" -v y="$y" 'NR > 1 && $11 > 50 {
      word = $12; gsub(/[^A-Za-z0-9]/, "", word)
      if (word != "") printf "%s %d %d %d %d\n", word, x + $7 / 2, y + $8 / 2, $9 / 2, $10 / 2 }')
}

# wait_for_words <seconds> <word>... [-- x y w h]: until every word is read on screen (sets words).
wait_for_words() {
  local seconds=$1 w missing wanted=() area=()
  shift
  while [ $# -gt 0 ]; do
    if [ "$1" = -- ]; then
      shift
      area=("$@")
      break
    fi
    wanted+=("$1")
    shift
  done
  for _ in $(seq "$seconds"); do
    read_screen "${area[@]}"
    missing=0
    for w in "${wanted[@]}"; do grep -q "^$w " <<<"$words" || missing=1; done
    [ $missing = 0 ] && return 0
    sleep 1
  done
  echo "   read on screen: $(cut -d' ' -f1 <<<"$words" | tr '\n' ' ')"
  return 1
}

# ink <word>: the point nearest the middle of that word's box (from the last read) where a bright
# pixel is drawn.
# A translucent window under Wine takes the mouse only where it has painted.
ink() {
  local box bx by bw bh point
  box=$(grep -m1 "^$1 " <<<"$words") || return 1
  read -r _ bx by bw bh <<<"$box"
  point=$(convert "$tmp/shot.png" -crop "${bw}x${bh}+$((bx - shot_x))+$((by - shot_y))" +repage \
            -colorspace gray -depth 8 txt:- |
          sed -nE 's/^([0-9]+),([0-9]+): \(([0-9]+).*/\1 \2 \3/p' |
          awk -v x="$bx" -v y="$by" -v w="$bw" -v h="$bh" '$3 > 200 {
            d = ($1 - w / 2) ^ 2 + ($2 - h / 2) ^ 2
            if (best == "" || d < best) { best = d; px = $1; py = $2 } }
            END { if (best != "") print x + px, y + py }')
  [ -n "$point" ] && echo "$point"
}

# press <button> <x> <y>: moves there first and holds the button briefly, as a hand does; Wine
# drops a press that arrives with the motion that led to it.
press() {
  xdotool mousemove "$2" "$3"
  sleep 0.3
  xdotool mousedown "$1"
  sleep 0.05
  xdotool mouseup "$1"
}

# press_word <button> <word>: presses on the word's ink.
press_word() {
  local point x y
  point=$(ink "$2") || { echo "   no ink for $2"; return 1; }
  read -r x y <<<"$point"
  press "$1" "$x" "$y"
}

# drag_at <x> <y> <dx> <dy>: drags with the left button from x, y by dx, dy in six steps.
drag_at() {
  local x=$1 y=$2 i
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool mousedown 1
  for i in 1 2 3 4 5 6; do
    sleep 0.05
    xdotool mousemove $((x + $3 * i / 6)) $((y + $4 * i / 6))
  done
  sleep 0.2
  xdotool mouseup 1
}

# drag_word <word> <dx> <dy>: drags from the word's ink by dx, dy.
drag_word() {
  local point x y
  point=$(ink "$1") || { echo "   no ink for $1"; return 1; }
  read -r x y <<<"$point"
  drag_at "$x" "$y" "$2" "$3"
}

# whole_screen: the root window's area as "0 0 <width> <height>", for read_screen and
# wait_for_words.
whole_screen() {
  xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print 0, 0, w, h }'
}

# open_menu <word>: right-click on the word; the menu's entries must be read on screen.
open_menu() {
  local screen
  wait_for_words 10 "$1" || return 1
  press_word 3 "$1" || return 1
  read -ra screen <<<"$(whole_screen)"
  wait_for_words 10 Layout Quit -- "${screen[@]}"
}

# end_strip: ends a strip still running (after a failed check) and waits for its window to go.
end_strip() {
  [ -n "$strip_pid" ] || return 0
  kill "$strip_pid" 2>/dev/null
  wait "$strip_pid" 2>/dev/null
  strip_pid=""
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^nowstrip$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
}

# quit_strip <word>: Quit from the menu opened on the word; the process must end with 0 within
# 20 s (sets quit_ms, from the click to the end of the process).
quit_strip() {
  local begin rc
  open_menu "$1" || return 1
  begin=$(date +%s%N)
  press_word 1 Quit || return 1
  for _ in $(seq 200); do
    kill -0 "$strip_pid" 2>/dev/null || break
    sleep 0.05
  done
  quit_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
  if kill -0 "$strip_pid" 2>/dev/null; then
    echo "   still running 20 s after Quit"
    kill "$strip_pid"
    return 1
  fi
  wait "$strip_pid"
  rc=$?
  strip_pid=""
  echo "   ended $quit_ms ms after the click, exit code $rc"
  [ $rc = 0 ]
}
