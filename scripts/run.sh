#!/usr/bin/env bash
# Sets up, builds and starts the overlay. Its settings.json lives beside the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/bin/nowstrip "$@"
