#!/usr/bin/env bash
# Runs every test function of a QtTest program but the ones named, so that ctest can run those
# beside the rest; a function added later runs here unless it is named.
#   all_functions_but.sh PROGRAM FUNCTION...
set -euo pipefail
program=$1
shift
functions=()
while IFS= read -r function; do
  function=${function%()}
  for skipped in "$@"; do
    [ "$function" = "$skipped" ] && continue 2
  done
  functions+=("$function")
done < <("$program" -functions)
[ ${#functions[@]} -gt 0 ] || { echo "no test functions left in $program" >&2; exit 1; }
exec "$program" "${functions[@]}"
