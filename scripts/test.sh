#!/usr/bin/env bash
# Builds the x86_64 and i686 Windows targets and runs every x86_64 test under Wine and Xvfb.
# ORV_BUILD (build folder, default build/), ORV_ARCHS (default "x86_64 i686");
# further arguments go to ctest (for example -R core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
broot=${ORV_BUILD:-$root/build}
archs=${ORV_ARCHS:-x86_64 i686}

for arch in $archs; do
  b="$broot/$arch"
  cmake -S "$root" -B "$b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" >/dev/null
  cmake --build "$b" -j "$jobs"
done

case " $archs " in *" x86_64 "*) ;; *) exit 0 ;; esac
b="$broot/x86_64"
export WINEPREFIX="$b/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cd "$b"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
  wineserver -p
  # Unmanaged X11 windows: without a window manager Wine waits on every hide of a managed one.
  if [ ! -f "$WINEPREFIX/.orv-unmanaged" ]; then
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 && touch "$WINEPREFIX/.orv-unmanaged"
  fi
  # Start the prefix services outside ctest, so none of them holds its output pipe open.
  wine cmd /c exit >/dev/null 2>&1 || true
  rc=0
  ctest --output-on-failure --timeout 900 "$@" || rc=$?
  wineserver -k || true
  exit $rc
' bash "$@"
