#!/usr/bin/env bash
# Builds the x86_64 demo (Kestamo.exe with Kestamo.ui) and starts it. With a display (and not on
# CI) it runs in a real window until it is closed; otherwise it runs under Xvfb with a compositing
# manager and a private Wine prefix in the build folder, waits for the main window, saves
# <build>/demo-screenshot.png and closes the program. ORV_BUILD: build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
broot=${ORV_BUILD:-$root/build}
b="$broot/x86_64"
windowed=0
[ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && windowed=1

. "$root/scripts/tools.sh"
orv_need demo.sh $ORV_TOOLS_BUILD $(orv_tools_arch x86_64) wine wineboot
[ $windowed = 1 ] || orv_need demo.sh $ORV_TOOLS_WINE $ORV_TOOLS_SCREENSHOT

cmake -S "$root" -B "$b" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$b" -j "$jobs" --target Kestamo

exe="$b/demo/Kestamo.exe"
[ -f "$exe" ] && [ -f "$b/demo/Kestamo.ui" ] || { echo "demo.sh: $exe or its Kestamo.ui is missing" >&2; exit 1; }
export WINEPREFIX="$b/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

if [ $windowed = 1 ]; then
  # A new prefix is restarted once: until then its service database stays locked and every
  # program that needs the RPC service (the web browser object does) waits for it in vain.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -k >/dev/null 2>&1 || true
  fi
  cd "$b/demo"
  exec wine "$exe"
fi

shot="$b/demo-screenshot.png"
rm -f "$shot"
cd "$b/demo"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  . "$1"
  shift
  # A Windows desktop composes its windows: under a compositing manager translucent windows and
  # drop shadows show here as they do there (tools.sh).
  orv_compositor_start demo.sh || exit 1
  trap orv_compositor_stop EXIT
  exe=$1 shot=$2
  # A new prefix is restarted once: until then its service database stays locked and every
  # program that needs the RPC service (the web browser object does) waits for it in vain.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -k >/dev/null 2>&1 || true
  fi
  wineserver -p
  # Unmanaged X11 windows: without a window manager Wine waits on every hide of a managed one.
  if [ ! -f "$WINEPREFIX/.orv-unmanaged" ]; then
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 && touch "$WINEPREFIX/.orv-unmanaged"
  fi
  wine cmd /c exit >/dev/null 2>&1 || true

  wine "$exe" & pid=$!
  shown=0
  for _ in $(seq 1 120); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Kestamo [^\"]*\": (\"kestamo.exe\""; then shown=1; break; fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.5
  done
  rc=0
  if [ $shown = 1 ]; then
    # The compositing manager shows the window only once its first paint has been composed: wait
    # until the centre of the window no longer shows the background (the bottom-right corner).
    geometry=$(xwininfo -root -tree | grep "\"Kestamo [^\"]*\": (\"kestamo.exe\"" | grep -o "[0-9]*x[0-9]*+[0-9]*+[0-9]*" | head -1)
    read -r w h x y <<<"${geometry//[x+]/ }"
    pixel() { import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | tail -1 | grep -o "#[0-9A-Fa-f]*"; }
    background=$(pixel 1279 1023) painted=0 end=$((SECONDS + 30))
    while [ $SECONDS -lt $end ]; do
      [ "$(pixel $((x + w / 2)) $((y + h / 2)))" != "$background" ] && { painted=1; break; }
      sleep 0.25
    done
    [ $painted = 1 ] || echo "demo.sh: the main window showed nothing on the screen in 30 s" >&2
    sleep 1   # let the first paint and the button fades settle
    import -window root "$shot" && echo "demo.sh: screenshot saved to $shot"
  else
    echo "demo.sh: the main window did not show" >&2; rc=1
  fi
  # A plain taskkill posts WM_CLOSE to the program'\''s top-level windows: it shuts down normally.
  wine taskkill /im Kestamo.exe >/dev/null 2>&1 || true
  for _ in $(seq 1 40); do kill -0 $pid 2>/dev/null || break; sleep 0.25; done
  if kill -0 $pid 2>/dev/null; then
    echo "demo.sh: the program did not end on close; killing it" >&2
    wine taskkill /f /im Kestamo.exe >/dev/null 2>&1 || true; rc=1
  fi
  wait $pid 2>/dev/null || true
  wineserver -k || true
  exit $rc
' bash "$root/scripts/tools.sh" "$exe" "$shot"
