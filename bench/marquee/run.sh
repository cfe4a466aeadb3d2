#!/usr/bin/env bash
# Instructions per scroll tick of one 470 px row with a 36 px bold title, counted by callgrind
# over a fixed number of ticks (start-up excluded), for three ways of drawing it:
#   effect  the text drawn every tick under a live QGraphicsDropShadowEffect
#   plain   the text drawn every tick, no shadow
#   cached  MarqueeLabel: text and shadow drawn from cached images
# then the wall-clock figures for a megabyte title.
#   bench/marquee/run.sh [build dir] [ticks]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
ticks=${2:-300}
command -v valgrind >/dev/null || { echo "valgrind is needed (scripts/setup.sh --tests)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" -j2 --target marquee_bench >/dev/null
bench=$build/bin/marquee_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen

declare -A per_tick
for variant in effect plain cached; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$variant.%p" \
    "$bench" "$variant" "$ticks" 20 >"$out/$variant.log" 2>&1
  # the dump taken after the last tick holds the ticks alone
  dump=$(ls "$out/$variant".*.1)
  total=$(sed -n 's/^summary: *//p' "$dump" | awk '{print $1}')
  per_tick[$variant]=$((total / ticks))
  printf '%-7s %15s instructions in %d ticks, %12s per tick   (%s)\n' "$variant" "$total" \
    "$ticks" "${per_tick[$variant]}" "$(grep -o '[0-9]* paints' "$out/$variant.log")"
done
awk -v a="${per_tick[effect]}" -v b="${per_tick[plain]}" -v c="${per_tick[cached]}" 'BEGIN {
  printf "cached / plain = %.2f   effect / plain = %.2f   (goal: cached / plain <= 1.5)\n", c / b, a / b }'
"$bench" megabyte 2>/dev/null
