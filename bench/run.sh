#!/bin/bash
# Start-up to the first painted main window, and peak memory, of kelvorin
# beside a bare Qt 6 window, on a virtual X display. Run by hand:
#   bench/run.sh [BUILD_DIR]        (default: build; needs BUILD_DIR/kelvorin)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-7}

if [ -z "${KV_BENCH_INSIDE:-}" ]; then
  g++ -O2 -fPIC "$root/bench/bare_window.cpp" -o "$build/bench-bare-window" $(pkg-config --cflags --libs Qt6Widgets)
  KV_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/.config
trap 'rm -rf "$work"' EXIT

# Milliseconds from launch until the window shows painted pixels; then the
# peak resident memory (VmHWM) one second later.
measure() {  # measure PROGRAM TITLE
  local start pid window="" ms
  start=$(date +%s%N)
  "$1" >/dev/null 2>&1 &
  pid=$!
  while :; do
    window=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1 || true)
    if [ -n "$window" ] && xwd -id "$window" -silent >"$work/w.xwd" 2>/dev/null &&
       python3 - "$work/w.xwd" "$root/tests/qt" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from xwd import Dump
d = Dump(sys.argv[1])
points = [(x, y) for x in range(20, d.width, 40) for y in range(40, d.height, 40)]
painted = sum(d.pixel(x, y) != (0, 0, 0) for x, y in points)
sys.exit(0 if painted > len(points) // 2 else 1)
PY
    then break; fi
  done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  sleep 1
  kb=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$ms $kb"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

report() {  # report LABEL PROGRAM TITLE
  local times=() mems=()
  for _ in $(seq 1 "$runs"); do
    read -r ms kb < <(measure "$2" "$3")
    times+=("$ms"); mems+=("$kb")
  done
  local t m
  t=$(printf '%s\n' "${times[@]}" | median)
  m=$(printf '%s\n' "${mems[@]}" | median)
  echo "$1 $t $m"
}

bare=$(report bare "$build/bench-bare-window" "Bare Qt window")
kelvorin=$(report kelvorin "$build/kelvorin" "Kelvorin")
read -r _ bt bm <<<"$bare"
read -r _ kt km <<<"$kelvorin"
printf '%-22s %12s %14s\n' "" "first paint" "peak memory"
printf '%-22s %9d ms %11d KiB\n' "bare Qt 6 window" "$bt" "$bm"
printf '%-22s %9d ms %11d KiB\n' "kelvorin" "$kt" "$km"
awk -v bt="$bt" -v kt="$kt" -v bm="$bm" -v km="$km" \
  'BEGIN { printf "%-22s %11.2fx %13.2fx\n", "kelvorin / bare", kt / bt, km / bm }'
