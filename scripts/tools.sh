# shellcheck shell=bash disable=SC2034
# Sourced by the scripts: the programs each of them runs, and the check that they are on the PATH.
# scripts/setup.sh installs the packages holding them and checks every list once it is done.

ORV_TOOLS_BUILD="cmake ctest make"
# The cross compilers of one target architecture, with the binutils the build runs.
orv_tools_arch() { echo "$1-w64-mingw32-gcc-posix $1-w64-mingw32-g++-posix $1-w64-mingw32-windres $1-w64-mingw32-objdump"; }
# Programs run under Wine on a private X server.
ORV_TOOLS_WINE="wine wineboot wineserver xvfb-run xauth timeout xcompmgr xdotool"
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
