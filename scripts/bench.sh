#!/usr/bin/env bash
# Builds the x86_64 Release benchmarks (with the demo program, which two of them start or read) and
# runs each one under Wine and Xvfb, printing its figures under a heading with its name.
# ORV_BUILD: build folder (default build/). Arguments: names of the benchmarks to run (default all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
broot=${ORV_BUILD:-$root/build}
b="$broot/x86_64"

. "$root/scripts/tools.sh"
orv_need bench.sh $ORV_TOOLS_BUILD $(orv_tools_arch x86_64) $ORV_TOOLS_WINE

# plain_dialog is no benchmark: it is the baseline program startup_paint starts and times.
names=()
for src in "$root"/bench/*.cpp; do
  name=$(basename "$src" .cpp)
  [ "$name" = plain_dialog ] || names+=("$name")
done
if [ $# -gt 0 ]; then
  for name in "$@"; do
    if [ ! -f "$root/bench/$name.cpp" ] || [ "$name" = plain_dialog ]; then
      echo "bench.sh: no benchmark $name" >&2
      exit 1
    fi
  done
  names=("$@")
fi

cmake -S "$root" -B "$b" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON -DORV_BUILD_DEMO=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
targets=(Kestamo bench_plain_dialog)
for name in "${names[@]}"; do targets+=("bench_$name"); done
cmake --build "$b" -j "$jobs" --target "${targets[@]}"

export WINEPREFIX="$b/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cd "$b/bench"
# No compositing manager here, unlike the tests and the demo: it redraws the screen from a process
# of its own, which puts its work into the figures that wait for pixels on the screen and keeps
# them from comparing with earlier runs.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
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
  failed=""
  for name in "$@"; do
    echo
    echo "== $name =="
    rc=0
    timeout 900 wine "./bench_$name.exe" </dev/null || rc=$?
    [ $rc = 0 ] || { echo "bench.sh: $name ended with $rc" >&2; failed="$failed $name"; }
  done
  wineserver -k || true
  [ -z "$failed" ] || { echo "bench.sh: failed:$failed" >&2; exit 1; }
' bash "${names[@]}"
