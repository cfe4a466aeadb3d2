#!/usr/bin/env bash
# Builds Qt for 64-bit Windows with Debian's MinGW-w64 from Debian's own qtbase source, the same
# version as the build machine's Qt (whose moc, rcc and uic it uses), and prints the folder it is
# installed in. Only what nowstrip needs: Core, Gui, Widgets and Network (QLocalSocket) as DLLs,
# the windows platform plugin and the windowsvista style.
#
# The result is kept in a per-user cache, one folder per Qt version and recipe (these options, the
# patches beside this script, the toolchain file and the compiler), and reused when present: the
# first build takes about 40 minutes on two cores, a reuse none. Nothing is committed.
#   scripts/windows/build-qt.sh        prints the toolkit's folder, building it first if needed
# NOWSTRIP_CACHE overrides the cache folder (default ${XDG_CACHE_HOME:-~/.cache}/nowstrip).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/mingw-w64-posix.cmake

# The source must match the host tools exactly, so take the version of the installed Qt.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
  { echo "build-qt: qt6-base-dev is not installed (scripts/setup.sh --windows)" >&2; exit 1; }

options=(
  -release -shared -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-freetype -no-fontconfig -no-ssl -no-zstd -no-libjpeg -no-gif
  -qt-zlib -qt-pcre -qt-harfbuzz -qt-libpng
  # wintab.h, which the plugin's tablet support includes, is not in Debian's source
  -no-feature-tabletevent
  -no-feature-sql -no-feature-testlib -no-feature-printsupport -no-feature-concurrent
  -no-feature-xml -no-feature-vulkan -no-feature-direct2d
)

recipe_hash=$(
  {
    printf '%s\n' "$version" "${options[@]}"
    cat "$toolchain" "$here"/qt-patches/*.patch
    x86_64-w64-mingw32-g++-posix --version | head -1
  } | sha256sum | cut -c1-12
)
cache=${NOWSTRIP_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nowstrip}
prefix=$cache/qt-windows-$version-$recipe_hash
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "build-qt: $*" >&2; }
work=$cache/qt-windows-$version-$recipe_hash.work
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# apt-get source needs a deb-src entry; the machine lists binary entries only. A private apt
# folder with the machine's own entries turned into deb-src ones leaves its setup untouched.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^deb[[:space:]]+/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f").list"
done
shopt -u nullglob
sandbox_user=root
[ "$(id -u)" = 0 ] || sandbox_user=$(id -un)
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=$sandbox_user" -q)
log "fetching qt6-base $version source"
(cd "$work" && apt-get "${apt_opts[@]}" update >/dev/null &&
   apt-get "${apt_opts[@]}" source "qt6-base=$version" >/dev/null)
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
[ -n "$src" ] || { log "apt-get source gave no qt6-base folder"; exit 1; }
for p in "$here"/qt-patches/*.patch; do
  patch -d "$src" -p1 --forward --quiet <"$p"
done

stage=$work/install
# The host Qt's moc, rcc and uic, where Debian installs them.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
log "configuring (log: $work/build/configure.log)"
mkdir -p "$work/build"
cd "$work/build"
begin=$(date +%s)
"$src/configure" -prefix "$stage" "${options[@]}" -qt-host-path /usr -- -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
  -DBUILD_WITH_PCH=ON >configure.log 2>&1 || { tail -60 configure.log >&2; exit 1; }
log "building with $(nproc) jobs"
cmake --build . --parallel "$(nproc)" >build.log 2>&1 || { grep -B5 -A20 -m3 'error\|FAILED' build.log >&2; exit 1; }
cmake --install . >install.log 2>&1 || { tail -40 install.log >&2; exit 1; }
# The sources' licence texts go with the DLLs into every package.
mkdir -p "$stage/licenses"
cp "$src"/LICENSES/*.txt "$stage/licenses/"
cp "$src/debian/copyright" "$stage/licenses/debian-copyright.txt"
printf '%s\n' "$version" "${options[@]}" >"$stage/recipe.txt"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
log "built in $(( $(date +%s) - begin )) s: $prefix"
echo "$prefix"
