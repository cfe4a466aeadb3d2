#!/usr/bin/env bash
# Gathers the Windows program with what it needs to run, as windeployqt would (the DLLs it imports,
# found by reading the imports, the platform and style plugins, the MinGW runtime) and the licence
# texts of all of it, then writes the portable zip and the per-user installer.
#   scripts/windows/package.sh <windows build dir> <windows Qt folder> <out dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?build dir}" && pwd)
qt=$(cd "${2:?Qt folder}" && pwd)
out=$(cd "${3:?out dir}" && pwd)

# The version and the program as the build names them (dist/windows/CMakeLists.txt).
info=$build/windows-package.txt
[ -f "$info" ] || { echo "package: no $info (not a MinGW build of nowstrip?)" >&2; exit 1; }
field() { sed -n "s/^$1=//p" "$info"; }
version=$(field version)
program=$(field executable)
stage=$out/nowstrip
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/licenses"
cp "$program" "$stage/nowstrip.exe"
cp "$root/dist/windows/README.txt" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Where a DLL that the program or a plugin imports comes from; anything not found here is the
# system's own (kernel32, user32, the WinRT api sets).
compiler=x86_64-w64-mingw32-g++-posix
find_dll() {
  local name=$1 path
  for path in "$qt/bin/$name" "$($compiler -print-file-name="$name")" \
              "/usr/x86_64-w64-mingw32/lib/$name"; do
    if [ -f "$path" ]; then
      echo "$path"
      return
    fi
  done
  return 0
}
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

declare -A seen=()
queue=("$stage/nowstrip.exe" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
bundled=()
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r name; do
    key=${name,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    path=$(find_dll "$name")
    [ -n "$path" ] || continue
    cp "$path" "$stage/"
    bundled+=("$path")
    queue+=("$stage/$name")
  done < <(imports "$file")
done
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Licences: Qt's texts as its source ships them, and each Debian package's copyright file for
# the runtime DLLs and the JSON library compiled in.
cp -r "$qt/licenses" "$stage/licenses/Qt"
for path in "${bundled[@]}"; do
  case $path in "$qt"/*) continue ;; esac
  pkg=$(dpkg-query -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$pkg" ] && cp "/usr/share/doc/$pkg/copyright" "$stage/licenses/$pkg.txt"
done
cp /usr/share/doc/nlohmann-json3-dev/copyright "$stage/licenses/nlohmann-json.txt"

zip=$out/nowstrip-$version-windows-x64.zip
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$zip" --format=zip nowstrip)
# The uninstaller removes exactly what was installed, so a user's settings and fonts stay.
files=$out/installed-files.nsh
# shellcheck disable=SC2016 # $INSTDIR is the installer's, not the shell's
{
  (cd "$stage" && find . -type f | sort) | sed 's#^\./##; s#/#\\#g' | while read -r file; do
    printf 'Delete "$INSTDIR\\%s"\nIfFileExists "$INSTDIR\\%s" 0 +2\nStrCpy $R9 "$R9$\\r$\\n%s"\n' \
      "$file" "$file" "$file"
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's#^\./##; s#/#\\#g; s#.*#RMDir "$INSTDIR\\&"#'
} >"$files"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" \
  -DOUTFILE="$out/nowstrip-$version-setup.exe" "$root/dist/windows/installer.nsi"
echo "$zip"
echo "$out/nowstrip-$version-setup.exe"
