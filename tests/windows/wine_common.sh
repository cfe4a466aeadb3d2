# shellcheck shell=bash
# Shared by the Wine tests (sourced): tools, a throw-away Wine prefix, the test provider.

# require_tools <tool>...: exit 77 (skipped) when one is missing, unless CI=true, where that fails.
require_tools() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "missing: ${missing[*]} (scripts/setup.sh --tests installs them)"
  [ "${CI:-}" = true ] && exit 1
  echo "SKIP: this test needs ${missing[*]}"
  exit 77
}

# build_provider <source dir> <build dir>: the Windows backend, its console driver and the test
# provider DLL, cross-built; the files land in <build dir>/bin.
build_provider() {
  local source_dir=$1 build=$2
  cmake -S "$source_dir/tests/windows/cross" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-posix.cmake" >/dev/null || return 1
  cmake --build "$build" -j2 >"$build.log" 2>&1 || { cat "$build.log"; return 1; }
}

# new_prefix: a fresh Wine prefix in $prefix, removed (with its server) on exit.
new_prefix() {
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/nowstrip-wine.XXXXXX")
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
  trap 'wineserver -k 2>/dev/null; rm -rf "$prefix"' EXIT
  local start
  start=$(date +%s%N)
  timeout 300 wineboot -i >/dev/null 2>&1 || { echo "FAIL: wineboot"; exit 1; }
  echo "   wineboot took $(( ($(date +%s%N) - start) / 1000000 )) ms"
  # Keep the server up between runs so each run times the program, not Wine's start-up.
  wineserver -p || true
}

# win_path <unix path>: the same file as Windows programs in the prefix name it.
win_path() {
  local p=${1//\//\\}
  printf 'Z:%s' "$p"
}

# register_provider <dll>: the test provider becomes the system's media-session manager class.
PROVIDER_KEY='HKLM\Software\Microsoft\WindowsRuntime\ActivatableClassId\Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager'
register_provider() {
  timeout 60 wine reg add "$PROVIDER_KEY" /v DllPath /t REG_SZ /d "$(win_path "$1")" /f \
    >/dev/null 2>&1 || { echo "FAIL: registering the provider"; exit 1; }
}

# build_packages <source dir> <work dir>: the packages (scripts/build-windows.sh; a work dir whose
# windows/ already holds a build reuses it) and the test helpers in <work dir>/cross-build/bin;
# sets zip and setup to the two packages.
# shellcheck disable=SC2034 # for the sourcing script
build_packages() {
  local source_dir=$1 work_dir=$2 begin
  echo "== building the Windows packages (the first build of the Windows Qt takes about 40 minutes)"
  begin=$(date +%s)
  "$source_dir/scripts/build-windows.sh" "$work_dir/windows" >"$work_dir/build-windows.log" 2>&1 ||
    { tail -40 "$work_dir/build-windows.log"; return 1; }
  echo "   took $(( $(date +%s) - begin )) s"
  zip=$(ls "$work_dir"/windows/nowstrip-*-windows-x64.zip)
  setup=$(ls "$work_dir"/windows/nowstrip-*-setup.exe)
  build_provider "$source_dir" "$work_dir/cross-build"
}

# Named checks: each says ok or FAIL and the run goes on; finish_checks ends the script with the
# count of failures.
failures=0
pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
check() { # check <name> <command...>
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
finish_checks() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
