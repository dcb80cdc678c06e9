#!/bin/bash
# Start-up to the first painted main window, and peak memory, of kelvorin
# beside the fair yardstick: a bare Qt 6 window that shows a line of Chinese
# in the same font. The two programs take turns, run after run, so a change
# of load on the machine falls on both. Run by hand:
#   bench/run.sh [BUILD_DIR]        (default: build; needs BUILD_DIR/kelvorin)
#   RUNS=n sets the runs of each program (9 by default).
set -eu
export LC_ALL=C  # the times have a decimal point
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-9}

if [ -z "${KV_BENCH_INSIDE:-}" ]; then
  g++ -O2 -fPIC "$root/bench/bare_window.cpp" -o "$build/bench-bare-window" $(pkg-config --cflags --libs Qt6Widgets)
  gcc -O2 "$root/bench/first_paint.c" -o "$build/bench-first-paint" $(pkg-config --cflags --libs x11 xdamage)
  # -noreset: the server would otherwise reset whenever its last client leaves, between two runs,
  # and refuse the next run's connection while it does.
  KV_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$build"
fi

work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
trap 'rm -rf "$work"' EXIT

# "MS KIB": milliseconds from launch to the painted window, then the peak
# resident memory (VmHWM) two seconds later.
measure() {  # measure PROGRAM TITLE
  "$build/bench-first-paint" "$2" 2000 "$1"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

bare_times=() bare_mems=() kv_times=() kv_mems=()
for i in $(seq 1 "$runs"); do
  read -r ms kb < <(measure "$build/bench-bare-window" "Bare Qt window")
  bare_times+=("$ms") bare_mems+=("$kb")
  read -r ms kb < <(measure "$build/kelvorin" "Kelvorin")
  kv_times+=("$ms") kv_mems+=("$kb")
  echo "run $i: bare ${bare_times[-1]} ms ${bare_mems[-1]} KiB, kelvorin ${kv_times[-1]} ms ${kv_mems[-1]} KiB" >&2
done

bt=$(printf '%s\n' "${bare_times[@]}" | median)
bm=$(printf '%s\n' "${bare_mems[@]}" | median)
kt=$(printf '%s\n' "${kv_times[@]}" | median)
km=$(printf '%s\n' "${kv_mems[@]}" | median)
printf 'medians of %d interleaved runs each\n' "$runs"
printf '%-22s %12s %14s\n' "" "first paint" "peak memory"
printf '%-22s %9.1f ms %11d KiB\n' "bare Qt 6 window" "$bt" "$bm"
printf '%-22s %9.1f ms %11d KiB\n' "kelvorin" "$kt" "$km"
awk -v bt="$bt" -v kt="$kt" -v bm="$bm" -v km="$km" \
  'BEGIN { printf "%-22s %11.2fx %13.2fx\n", "kelvorin / bare", kt / bt, km / bm }'
