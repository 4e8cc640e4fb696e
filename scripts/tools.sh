# shellcheck shell=bash disable=SC2034
# Sourced by the scripts: the programs each of them runs, and the check that they are on the PATH.
# scripts/setup.sh installs the packages holding them and checks every list once it is done.

ORV_TOOLS_BUILD="cmake ctest make"
# The cross compilers of one target architecture, with the binutils the build runs.
orv_tools_arch() { echo "$1-w64-mingw32-gcc-posix $1-w64-mingw32-g++-posix $1-w64-mingw32-windres $1-w64-mingw32-objdump"; }
# Programs run under Wine on a private X server (xwininfo: orv_compositor_start looks for xcompmgr).
ORV_TOOLS_WINE="wine wineboot wineserver xvfb-run xauth timeout xcompmgr xdotool xwininfo"
# demo.sh under Xvfb: finds the window and photographs the screen.
ORV_TOOLS_SCREENSHOT="xwininfo import"
# test.sh: the clang compile check and the formatting check.
ORV_TOOLS_CHECKS="clang++ clang-format python3 git"

# orv_need <script name> <program>...: stops with a message naming the first missing program.
orv_need() {
  local who=$1 t
  shift
  for t in "$@"; do
    if ! command -v "$t" >/dev/null 2>&1; then
      if [ "$who" = setup ]; then
        echo "setup: $t not found after the install: no listed package provides it" >&2
      else
        echo "$who: $t not found: run scripts/setup.sh" >&2
      fi
      exit 1
    fi
  done
}

# A compositing manager on the private X server: without one, X shows a layered window's per-pixel
# and constant alpha as opaque (a drop shadow is a solid black frame), where a Windows desktop lets
# what lies beneath show through. Run inside the X session, after sourcing this file there.
# orv_compositor_start <script name>: starts xcompmgr on $DISPLAY and waits until it has claimed the
# screen (its window is there); exports ORV_COMPOSITED=1, which tells the test programs that
# translucency can be read back from the screen. Fails with a message when xcompmgr does not come up.
orv_compositor_start() {
  local who=$1 log _
  log=$(mktemp)
  xcompmgr >/dev/null 2>"$log" &
  ORV_COMPOSITOR_PID=$!
  for _ in $(seq 1 80); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"xcompmgr"'; then
      rm -f "$log"
      export ORV_COMPOSITED=1
      return 0
    fi
    kill -0 "$ORV_COMPOSITOR_PID" 2>/dev/null || break
    sleep 0.25
  done
  orv_compositor_stop
  echo "$who: xcompmgr did not start on $DISPLAY:" "$(head -c 500 "$log")" >&2
  rm -f "$log"
  return 1
}

# orv_compositor_stop: ends the xcompmgr orv_compositor_start started, if it still runs.
orv_compositor_stop() {
  [ -n "${ORV_COMPOSITOR_PID:-}" ] || return 0
  kill "$ORV_COMPOSITOR_PID" 2>/dev/null || true
  wait "$ORV_COMPOSITOR_PID" 2>/dev/null || true
  ORV_COMPOSITOR_PID=""
}
