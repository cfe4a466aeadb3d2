#!/usr/bin/env bash
# The GUI thread's cost of a click, and Quit to the end of the process, with five never-answering
# MPRIS players joined before the playing one.
#   bench/media/click_quit.sh [BUILD_DIR] [clicks]     (BUILD_DIR: build)
set -euo pipefail
build=${1:-build}
python3 - "$build/bin/bench_click_quit" "$build/bin/fake_mpris_player" "${2:-21}" <<'PY'
import re, subprocess, sys, time
run = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
out = run.stdout.read()
run.wait()
ended = time.monotonic_ns()
print(out, end="")
quit_at = re.search(r"quit at (\d+) ns", out)
if quit_at:
    print("Quit to the end of the process: %.1f ms (exit code %d)"
          % ((ended - int(quit_at.group(1))) / 1e6, run.returncode))
PY
