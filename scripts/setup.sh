#!/usr/bin/env bash
# Installs what nowstrip needs on Debian 12, and only what is missing.
#   scripts/setup.sh            build and run the overlay
#   scripts/setup.sh --windows  build the Windows zip and installer (scripts/build-windows.sh)
#   scripts/setup.sh --tests    all of the above, and what the test suite needs (Xvfb, real MPRIS
#                               players, Wine, packaging and desktop-file checks, the AT-SPI bus
#                               and pyatspi, shellcheck)
# As root it runs apt-get itself; otherwise it prints the one apt line to run.
set -euo pipefail

case ${1:-} in
  "" | --windows | --tests) ;;
  *) echo "usage: scripts/setup.sh [--windows | --tests]" >&2; exit 2 ;;
esac

# The host Qt's moc, rcc and uic and its version, which the Windows Qt is built from, are needed
# on both sides; so are CMake and nlohmann-json (copied into the Windows build).
pkgs=(cmake make qt6-base-dev nlohmann-json3-dev)
if [ "${1:-}" != --windows ]; then
  # libqt6svg6: the SVG icon engine and image plugin that draw the window's icon.
  # libxcb-shape0-dev: where the strip takes the mouse on X11, without cutting what it draws.
  pkgs+=(g++ libqt6svg6 libxcb-shape0-dev)
fi
if [ -n "${1:-}" ]; then
  # The Windows Qt is built from Debian's source (scripts/windows/build-qt.sh): its C code needs
  # the MinGW C compiler, its build ninja and perl, apt-get source and dpkg-architecture
  # dpkg-dev. nsis makes the installer. ccache: a rebuild compiles only what changed.
  pkgs+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build perl dpkg-dev nsis
         ccache)
fi
if [ "${1:-}" = --tests ]; then
  # fonts-dejavu-extra brings a light face without Hebrew, which the artist row's tests need.
  # file: cpack's Debian generator runs it on the binary before dpkg-shlibdeps.
  # git: scripts/format.sh and scripts/shellcheck.sh list the files to check with it.
  # tesseract reads the Windows strip off the screen in its test.
  pkgs+=(xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils openbox xcompmgr imagemagick
         fonts-dejavu-core fonts-dejavu-extra fonts-cantarell
         clang-format clang libclang-rt-14-dev pkg-config valgrind shellcheck
         sox libsox-fmt-base vlc-bin vlc-plugin-base mpv mpv-mpris audacious audacious-plugins
         wine wine64 tesseract-ocr tesseract-ocr-eng
         file desktop-file-utils libglib2.0-bin appstream qt6-wayland git
         at-spi2-core python3-pyatspi)
  # never upgrade the system's own dbus: only add it where it is missing
  command -v dbus-daemon >/dev/null || pkgs+=(dbus-daemon)
  command -v dbus-send >/dev/null || pkgs+=(dbus-bin)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" != 0 ]; then
  echo "nowstrip needs these packages; run as root:" >&2
  echo "  $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt="apt-get -o DPkg::Lock::Timeout=900 -q"
# a fresh machine has no package lists yet
if ! apt-cache policy qt6-base-dev 2>/dev/null | grep -q 'Candidate: [0-9]'; then
  $apt update
fi
$apt install -y --no-install-recommends "${missing[@]}"
