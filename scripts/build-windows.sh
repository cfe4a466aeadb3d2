#!/usr/bin/env bash
# Builds nowstrip for 64-bit Windows from Linux and packages it: a portable zip and a per-user
# installer. The Windows Qt is built once into a per-user cache (scripts/windows/build-qt.sh,
# about 40 minutes the first time).
#   scripts/build-windows.sh [OUT_DIR]     (default build-windows)
# Writes OUT_DIR/nowstrip-<version>-windows-x64.zip and OUT_DIR/nowstrip-<version>-setup.exe.
# Under CI=true warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-build-windows}
mkdir -p "$out"
out=$(cd "$out" && pwd)

scripts/setup.sh --windows
qt=$(scripts/windows/build-qt.sh)

# nlohmann-json is header-only: a copy on the Windows side keeps the build machine's
# /usr/include, which its package would add, out of the MinGW compile.
roots=$out/roots
mkdir -p "$roots/include" "$roots/share/cmake"
# -a keeps the times, so a rebuild does not recompile everything that includes it
cp -a /usr/include/nlohmann "$roots/include/"
cp -a /usr/share/cmake/nlohmann_json "$roots/share/cmake/"

werror=OFF
[ "${CI:-}" = true ] && werror=ON
build=$out/build
# The host Qt's moc, rcc and uic, where Debian installs them.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" \
  -DNOWSTRIP_WINDOWS_ROOTS="$qt;$roots" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
  -DNOWSTRIP_WERROR=$werror >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target nowstrip

scripts/windows/package.sh "$build" "$qt" "$out"
