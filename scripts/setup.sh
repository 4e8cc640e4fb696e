#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to cross-build and test under Wine.
# Idempotent: safe to run again. Third-party sources go into deps/ (ignored by git).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps="$here/deps"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Every program the scripts run comes from one of these (scripts/tools.sh lists the programs):
# xwininfo is in x11-utils, import in imagemagick, clang++ in clang; xcompmgr (the compositing
# manager the window tests run under) and xdotool (keys typed from the X server) are their own.
pkgs="g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
  mingw-w64-tools wine wine64 xvfb xauth x11-utils imagemagick libz-mingw-w64-dev googletest dpkg-dev cmake make \
  fontconfig fonts-wine clang clang-format python3 git coreutils xcompmgr xdotool"

missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

# deb-src entry mirroring the existing deb sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee /etc/apt/sources.list.d/orvane-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/orvane-src.list >/dev/null
  fi
  need_update=1
fi

if [ -n "$missing" ] || [ ! -d "$deps/src" ] || [ "${need_update:-0}" = 1 ]; then
  $SUDO apt-get update -qq
fi
if [ -n "$missing" ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# Source packages for pugixml and zlib (minizip)
mkdir -p "$deps/src"
cd "$deps/src"
# Fetch a source package; when the newest version's files are not served, try the older ones.
fetch_source() {
  local name=$1 v
  apt-get source -qq "$name" >/dev/null 2>&1 && return 0
  for v in $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    rm -rf "${name}"_* 2>/dev/null || true
    apt-get source -qq "$name=$v" >/dev/null 2>&1 && return 0
  done
  echo "setup: cannot fetch the source package $name" >&2
  return 1
}
ls -d pugixml-*/src >/dev/null 2>&1 || fetch_source pugixml
ls -d zlib-*/contrib/minizip >/dev/null 2>&1 || fetch_source zlib
pug=$(ls -d "$deps"/src/pugixml-*/src | head -1)
mz=$(ls -d "$deps"/src/zlib-*/contrib/minizip | head -1)
[ -f "$pug/pugixml.cpp" ] || { echo "pugixml source missing" >&2; exit 1; }
[ -f "$mz/unzip.c" ] || { echo "minizip source missing" >&2; exit 1; }
cat > "$deps/paths.cmake" <<P
set(ORV_PUGIXML_DIR "$pug")
set(ORV_MINIZIP_DIR "$mz")
set(ORV_GTEST_DIR "/usr/src/googletest")
P

# Wine's fonts known to fontconfig (GDI+ under Wine only sees those)
if [ -d /usr/share/wine/fonts ] && [ ! -f /etc/fonts/conf.d/99-orvane-wine-fonts.conf ]; then
  $SUDO tee /etc/fonts/conf.d/99-orvane-wine-fonts.conf >/dev/null <<'F'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/wine/fonts</dir></fontconfig>
F
  fc-cache -f >/dev/null 2>&1 || true
fi
# What the scripts run is there now: a package list that lacks a program fails here, not later.
. "$here/scripts/tools.sh"
orv_need setup $ORV_TOOLS_BUILD $(orv_tools_arch x86_64) $(orv_tools_arch i686) $ORV_TOOLS_WINE \
  $ORV_TOOLS_SCREENSHOT $ORV_TOOLS_CHECKS
echo "setup: done"
