#!/usr/bin/env bash
# Builds the x86_64 Release benchmarks (with the demo program, which two of them start or read) and
# runs each one under Wine and Xvfb, printing its figures under a heading with its name; then one
# table of every figure that has a target: benchmark, figure, value, target, its measured floor where
# the benchmark prints one, met or missed. The benchmarks print those rows as "VERDICT|..." lines
# (bench/BenchVerdict.h); they are gathered here and left out of the figures printed above.
# ORV_BUILD: build folder (default build/); ORV_JOBS: parallel build jobs (default: the cores). Arguments: names of the benchmarks to run (default all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ORV_JOBS:-$(nproc 2>/dev/null || echo 2)}
broot=${ORV_BUILD:-$root/build}
b="$broot/x86_64"

. "$root/scripts/tools.sh"
orv_need bench.sh $ORV_TOOLS_BUILD $(orv_tools_arch x86_64) $ORV_TOOLS_WINE

# plain_dialog and native_dialog are no benchmarks: they are the baseline programs startup_paint
# starts and times.
baselines=" plain_dialog native_dialog "
names=()
for src in "$root"/bench/*.cpp; do
  name=$(basename "$src" .cpp)
  [[ $baselines == *" $name "* ]] || names+=("$name")
done
if [ $# -gt 0 ]; then
  for name in "$@"; do
    if [ ! -f "$root/bench/$name.cpp" ] || [[ $baselines == *" $name "* ]]; then
      echo "bench.sh: no benchmark $name" >&2
      exit 1
    fi
  done
  names=("$@")
fi

cmake -S "$root" -B "$b" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON -DORV_BUILD_DEMO=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
targets=(Kestamo bench_plain_dialog bench_native_dialog)
for name in "${names[@]}"; do targets+=("bench_$name"); done
cmake --build "$b" -j "$jobs" --target "${targets[@]}"

export WINEPREFIX="$b/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cd "$b/bench"
# No compositing manager here, unlike the tests and the demo: it redraws the screen from a process
# of its own, which puts its work into the figures that wait for pixels on the screen and keeps
# them from comparing with earlier runs.
# The rows of the closing table: the benchmarks' verdict lines, a "NONE" row for a benchmark that
# printed none and a "FAILED" row for one that did not end well.
export ORV_VERDICTS="$b/bench/verdicts.txt"
: >"$ORV_VERDICTS"
status=0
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
    out="$ORV_VERDICTS.$name"
    timeout 900 wine "./bench_$name.exe" </dev/null | tee "$out" | { grep -av "^VERDICT|" || true; }
    rc=${PIPESTATUS[0]}
    grep -a "^VERDICT|" "$out" | tr -d "\r" >>"$ORV_VERDICTS" || echo "NONE|$name" >>"$ORV_VERDICTS"
    rm -f "$out"
    [ $rc = 0 ] || { echo "bench.sh: $name ended with $rc" >&2; failed="$failed $name"; echo "FAILED|$name|$rc" >>"$ORV_VERDICTS"; }
  done
  wineserver -k || true
  [ -z "$failed" ] || { echo "bench.sh: failed:$failed" >&2; exit 1; }
' bash "${names[@]}" || status=$?

echo
echo "== targets =="
awk -F'|' '
  $1 == "VERDICT" {
    n++; b[n] = $2; f[n] = $3; v[n] = $4; t[n] = $5; fl[n] = (NF >= 7 ? $7 : "-")
    if ($6 == "met") { r[n] = "met"; met++ }
    else if ($6 == "floor") { r[n] = "missed: its floor is above the target"; floored++ }
    else { r[n] = "missed"; missed++ }
  }
  $1 == "NONE" { n++; b[n] = $2; f[n] = "(no figure with a target)"; v[n] = "-"; t[n] = "-"; fl[n] = "-"; r[n] = "-" }
  $1 == "FAILED" { n++; b[n] = $2; f[n] = "(ended with " $3 ")"; v[n] = "-"; t[n] = "-"; fl[n] = "-"; r[n] = "failed"; failed++ }
  function width(key, col, i, w) { w = length(key); for (i = 1; i <= n; i++) if (length(col[i]) > w) w = length(col[i]); return w }
  END {
    wb = width("benchmark", b); wf = width("figure", f); wv = width("value", v); wt = width("target", t); wl = width("floor", fl)
    fmt = "%-" wb "s  %-" wf "s  %" wv "s  %-" wt "s  %" wl "s  %s\n"
    printf fmt, "benchmark", "figure", "value", "target", "floor", "verdict"
    for (i = 1; i <= n; i++) printf fmt, b[i], f[i], v[i], t[i], fl[i], r[i]
    printf "targets: %d met, %d missed, %d missed with a measured floor above the target; benchmarks that failed: %d\n", met, missed, floored, failed
    print "(floor: the same call with the framework'"'"'s work taken out, against the same yardstick)"
  }' "$ORV_VERDICTS"
exit $status
