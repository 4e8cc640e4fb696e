#!/usr/bin/env bash
# Builds the x86_64 and i686 Windows targets, checks every C++ source of the tree with clang (syntax
# only, against the same MinGW-w64 headers) and with clang-format, and runs every x86_64 test under
# Wine and Xvfb with a compositing manager. ORV_BUILD (build folder, default build/), ORV_ARCHS
# (default "x86_64 i686"); further arguments go to ctest (for example -R core) and leave the clang
# and format checks out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
broot=${ORV_BUILD:-$root/build}
archs=${ORV_ARCHS:-x86_64 i686}
checks=1
[ $# -eq 0 ] || checks=0

. "$root/scripts/tools.sh"
orv_need test.sh $ORV_TOOLS_BUILD
for arch in $archs; do orv_need test.sh $(orv_tools_arch "$arch"); done
case " $archs " in *" x86_64 "*) orv_need test.sh $ORV_TOOLS_WINE ;; esac
[ $checks = 0 ] || orv_need test.sh $ORV_TOOLS_CHECKS

failed=""
if [ $checks = 1 ]; then
  # Every tracked C++ file follows the tree's .clang-format.
  git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "test.sh: $root is not a git checkout: the format check takes its file list from git" >&2; exit 1; }
  if (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror); then
    echo "test.sh: formatting checked"
  else
    echo "test.sh: files above are not formatted: run clang-format -i on them" >&2
    failed="$failed format"
  fi
fi

for arch in $archs; do
  b="$broot/$arch"
  cmake -S "$root" -B "$b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" >/dev/null
  cmake --build "$b" -j "$jobs"
done

if [ $checks = 1 ]; then
  # The sources of the first build, each with its own flags from the build's compile_commands.json.
  first=${archs%% *}
  ORV_JOBS=$jobs python3 "$root/scripts/clang-check.py" "$broot/$first" || failed="$failed clang"
fi

case " $archs " in
  *" x86_64 "*) ;;
  *)
    [ -z "$failed" ] || { echo "test.sh: failed:$failed" >&2; exit 1; }
    exit 0
    ;;
esac
b="$broot/x86_64"
export WINEPREFIX="$b/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cd "$b"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  . "$1"
  shift
  # A Windows desktop composes its windows: under a compositing manager translucent windows and
  # drop shadows show here as they do there (tools.sh).
  orv_compositor_start test.sh || exit 1
  trap orv_compositor_stop EXIT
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
  # A crash ends the test program with its exception code: Wine starts no debugger (which would
  # wait for ever, until the ctest timeout) when the AeDebug debugger is empty and automatic.
  if [ ! -f "$WINEPREFIX/.orv-nodebugger" ]; then
    aedebug="HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug"
    wine reg add "$aedebug" /v Debugger /d "" /f >/dev/null 2>&1 &&
      wine reg add "$aedebug" /v Auto /d 1 /f >/dev/null 2>&1 && touch "$WINEPREFIX/.orv-nodebugger"
  fi
  # Start the prefix services outside ctest, so none of them holds its output pipe open.
  wine cmd /c exit >/dev/null 2>&1 || true
  rc=0
  # A run that finds no test fails: a build without its test programs must not pass as green.
  ctest --output-on-failure --no-tests=error --timeout 900 "$@" || rc=$?
  wineserver -k || true
  exit $rc
' bash "$root/scripts/tools.sh" "$@" || failed="$failed ctest"

[ -z "$failed" ] || { echo "test.sh: failed:$failed" >&2; exit 1; }
echo "test.sh: all passed"
