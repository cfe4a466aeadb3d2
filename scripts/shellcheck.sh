#!/usr/bin/env bash
# Checks the shell scripts of the build, the tests and CI with shellcheck (settings in
# .shellcheckrc).
#   scripts/shellcheck.sh
set -euo pipefail
cd "$(dirname "$0")/.."
files=()
while IFS= read -r file; do
  case $file in
    *.sh) files+=("$file") ;;
    *) head -n1 "$file" | grep -qE '^#!.*[/ ](ba)?sh$' && files+=("$file") ;;
  esac
done < <(git ls-files scripts tests .ci)
shellcheck "${files[@]}"
