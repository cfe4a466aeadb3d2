#!/usr/bin/env bash
# Runs every PARTS-th row of one test function of a QtTest program, from row PART (counted from
# 1), so that ctest can run the rows of a long function as several tests side by side; a row added
# later lands in one of them.
#   share_of_rows.sh PROGRAM FUNCTION PART PARTS
set -euo pipefail
program=$1 function=$2 part=$3 parts=$4
rows=()
index=0
# One line a row: "<class> <function> <row>".
while IFS= read -r line; do
  rest=${line#* }
  if [ "${rest%% *}" != "$function" ] || [ "$rest" = "$function" ]; then continue; fi
  if [ $((index % parts + 1)) = "$part" ]; then
    rows+=("$function:${rest#* }")
  fi
  index=$((index + 1))
done < <("$program" -datatags)
[ ${#rows[@]} -gt 0 ] || { echo "no rows of $function for part $part of $parts" >&2; exit 1; }
exec "$program" "${rows[@]}"
