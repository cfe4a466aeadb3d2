#!/usr/bin/env bash
# Fuzzes the settings loader and writer together with libFuzzer (clang-14, ASan + UBSan).
#   bench/fuzz/run.sh [SECONDS]     default 180
# Crashes land in bench/fuzz/out/; add what it finds as a row of the settings tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_OUT:-$here/out}
mkdir -p "$out/corpus"
bin="$out/settings_fuzzer"
src="$root/src/settings"
clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" $(pkg-config --cflags Qt6Core Qt6Gui) -fPIC \
  "$here/settings_fuzzer.cpp" "$src/json_text.cpp" "$src/lone_surrogates.cpp" "$src/settings_file.cpp" "$src/settings_record.cpp" \
  $(pkg-config --libs Qt6Core Qt6Gui) -o "$bin"
# seeds: the default file and a few shapes worth mutating
printf '%s' '{"x": 100, "y": 100, "width": 750, "height": 180, "scale": 1.0, "artist_scale": 1.0, "title_scale": 1.0, "opacity": 1.0, "color": "#ffffff", "font": "Segoe UI", "always_on_top": false}' > "$out/corpus/default"
printf '%s' '{"font": "Caf\u00e9 \ud83c\udfb5 \ud800 \ufdd0\ue000", "list": [1, -0.0, 1e-05, 1e+16, {"a": null}], "x": 1e300}' > "$out/corpus/shapes"
"$bin" -max_total_time="${1:-180}" -max_len=4096 -timeout=5 -artifact_prefix="$out/" "$out/corpus"
