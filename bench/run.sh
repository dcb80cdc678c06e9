#!/bin/bash
# What a user of kelvorin lives through, beside yardsticks (bench/README.md says how and why):
#   start           first paint and peak memory of the bare floor (a Qt 6 window with a line of
#                   Chinese), of a Qt Widgets peer of the main window's content and of kelvorin,
#                   in rounds whose order turns, so a change of load falls on all three;
#   tour            kelvorin's peak memory after every page and every satellite window;
#   responsiveness  input to the window's next drawing, per page, for tab clicks and typed keys,
#                   beside the peer's tabs and text box.
# Then each goal with its figure, met or not. Run by hand:
#   bench/run.sh [BUILD_DIR]     (default: build; needs BUILD_DIR/kelvorin and the layout probe)
#   ROUNDS=n rounds of the start (21 by default), CLICKS=n tab clicks and KEYS=n keys per page
#   (20 each), TOURS=n tours (3).
set -eu
export LC_ALL=C  # the times have a decimal point
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${ROUNDS:-21} clicks=${CLICKS:-20} keys=${KEYS:-20} tours=${TOURS:-3}

if [ -z "${KV_BENCH_INSIDE:-}" ]; then
  qt=$(pkg-config --cflags --libs Qt6Widgets)
  g++ -O2 -fPIC "$root/bench/bare_window.cpp" -o "$build/bench-bare-window" $qt
  g++ -O2 -fPIC "$root/bench/widgets_peer.cpp" -o "$build/bench-widgets-peer" $qt
  gcc -O2 "$root/bench/first_paint.c" -o "$build/bench-first-paint" $(pkg-config --cflags --libs x11 xdamage)
  gcc -O2 "$root/bench/respond.c" -o "$build/bench-respond" $(pkg-config --cflags --libs x11 xdamage xtst)
  # -noreset: the server would otherwise reset whenever its last client leaves, between two runs,
  # and refuse the next run's connection while it does.
  KV_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$build"
fi

work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
trap 'rm -rf "$work"' EXIT
eval "$("$build/platform/qt/tests/kv_layout_probe" 2>/dev/null)"

# Figures of a list of numbers, one a line on standard input; quantiles by nearest rank.
quantile() { sort -g | awk -v q="$1" '{a[NR]=$1} END {i=int(q*NR+0.999999); if (i<1) i=1; print a[i]}'; }
median() { quantile 0.5; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a <= b)}'; }

# --- start ---------------------------------------------------------------------------------------
programs=("$build/bench-bare-window" "$build/bench-widgets-peer" "$build/kelvorin")
titles=("Bare Qt window" "Widgets peer" "Kelvorin")
: >"$work/start"
for r in $(seq 1 "$rounds"); do
  ms=() kib=()
  for k in 0 1 2; do
    i=$(((r + k) % 3))
    read -r ms[$i] kib[$i] < <("$build/bench-first-paint" "${titles[$i]}" 2000 "${programs[$i]}")
  done
  echo "${ms[0]} ${kib[0]} ${ms[1]} ${kib[1]} ${ms[2]} ${kib[2]}" >>"$work/start"
  echo "round $r: bare ${ms[0]} ms ${kib[0]} KiB, peer ${ms[1]} ms ${kib[1]} KiB, kelvorin ${ms[2]} ms ${kib[2]} KiB" >&2
done
field() { awk -v c="$1" '{print $c}' "$work/start"; }
per_round() { awk -v a="$1" -v b="$2" '{printf "%.4f\n", $a / $b}' "$work/start"; }
spread() { printf '%.3f-%.3f' "$(quantile 0.25 <"$1")" "$(quantile 0.75 <"$1")"; }
bare_ms=$(field 1 | median) bare_kib=$(field 2 | median)
peer_ms=$(field 3 | median) peer_kib=$(field 4 | median)
kv_ms=$(field 5 | median) kv_kib=$(field 6 | median)
per_round 5 1 >"$work/time_bare" && per_round 5 3 >"$work/time_peer"
per_round 6 2 >"$work/mem_bare" && per_round 6 4 >"$work/mem_peer"

# --- tour ----------------------------------------------------------------------------------------
# Runs PROGRAM and acts on its window TITLE as told by respond's commands, one a line on standard
# input; respond's answers on standard output.
drive() {  # drive PROGRAM TITLE
  "$1" >/dev/null 2>&1 &
  local pid=$!
  "$build/bench-respond" "$2" "$pid" || true
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
}
kelvorin() { drive "$build/kelvorin" Tarnivo-Kelvorin; }
at() { local x=${1}_X y=${1}_Y; echo "click ${!x} ${!y}"; }
# The peak memory is read after each step as well as at the end: the kernel's figure is kept up to
# date only now and then, and can fall back when memory is handed back.
tour() {
  echo "wait 300"
  for p in 1 2 3 4 5 6 7 0; do at "TAB_$p"; done
  echo "hwm"
  # Each satellite window opened by its control, drawn, and closed as a person closes it.
  for opening in "HELP_KEY" "THEME_KEY" "TAB_1 RAIL_PICTURE RAIL_LINK" "TAB_6 LIFE_TILE CLOTHES_TILE FORMULA_BUTTON" \
    "TAB_7 SEISMIC_BUTTON" "RATIO_BUTTON" "TAB_0 TOOLS_KEY"; do
    for place in $opening; do at "$place"; done
    echo "wait 500"
    echo "hwm"
    echo "close"
  done
  echo "wait 500"
  echo "hwm"
}
: >"$work/tour"
tour >"$work/tour_plan"
for t in $(seq 1 "$tours"); do
  kelvorin <"$work/tour_plan" | paste -d' ' "$work/tour_plan" - | awk '$1 == "hwm" {print $2}' | sort -n | tail -n 1 \
    >>"$work/tour"
done
tour_kib=$(median <"$work/tour")
tour_ratio=$(ratio "$tour_kib" "$bare_kib")

# --- responsiveness ------------------------------------------------------------------------------
# A plan is one command for respond a line, after what its answer measures: "tab:PAGE", "key:PAGE",
# or "-" for nothing. Answers that never came (-1) count as a second.
typing() {  # typing LABEL
  for k in $(seq 1 "$keys"); do [ $((k % 2)) = 1 ] && echo "$1 key 1" || echo "$1 key BackSpace"; done
}
kelvorin_plan() {
  echo "- wait 300"
  for r in $(seq 1 "$clicks"); do for p in 1 2 3 4 5 6 7 0; do echo "tab:$p $(at "TAB_$p")"; done; done
  for p in 0 1 2 3 4 5 6 7; do
    echo "- $(at "TAB_$p")"
    # The page's first text box; page 材料 types into its hidden key box.
    box=TEXT_${p}_X
    if [ -n "${!box:-}" ]; then echo "- $(at "TEXT_$p")"; fi
    typing "key:$p"
  done
}
peer_plan() {
  echo "- wait 300"
  for r in $(seq 1 "$clicks"); do echo "tab:peer $(at TAB_1)"; echo "tab:peer $(at TAB_0)"; done
  echo "- $(at TEXT_BOX)"
  typing "key:peer"
}
respond_to() {  # respond_to PLAN DRIVER: "LABEL MS" a measure
  cut -d' ' -f2- "$1" | "$2" | paste -d' ' <(cut -d' ' -f1 "$1") - |
    awk '$1 != "-" {print $1, ($2 < 0 ? 1000 : $2)}'
}
kelvorin_plan >"$work/kelvorin_plan"
respond_to "$work/kelvorin_plan" kelvorin >"$work/responses"
peer() { drive "$build/bench-widgets-peer" "Widgets peer"; }
# The peer says where its tabs and text box are once it shows them.
KV_PEER_PLACES=$work/peer_places "$build/bench-first-paint" "Widgets peer" 300 "$build/bench-widgets-peer" >/dev/null
eval "$(cat "$work/peer_places")"
peer_plan >"$work/peer_plan"
respond_to "$work/peer_plan" peer >>"$work/responses"
figure() { awk -v l="$1" '$1 == l {print $2}' "$work/responses" | quantile "$2"; }

# --- figures and goals ---------------------------------------------------------------------------
page_names=(材料 型材 CNC备料 螺栓 围护 密度 单位 风震)
echo
printf 'start: medians of %d rounds in turning order\n' "$rounds"
printf '  %12s %12s\n' "first paint" "peak memory"
printf '  %9.1f ms %8d KiB  %s\n' "$bare_ms" "$bare_kib" "bare floor" "$peer_ms" "$peer_kib" "Qt Widgets peer" \
  "$kv_ms" "$kv_kib" "kelvorin"
printf '  per-round ratios: median (middle half)\n'
for yardstick in bare:"bare floor" peer:"Widgets peer"; do
  f=${yardstick%%:*}
  printf '  %6.3f (%s) %6.3f (%s)  kelvorin / %s\n' "$(median <"$work/time_$f")" "$(spread "$work/time_$f")" \
    "$(median <"$work/mem_$f")" "$(spread "$work/mem_$f")" "${yardstick#*:}"
done
echo
printf 'tour: every page and satellite window: peak memory %d KiB (median of %d), %.3f of the bare floor\n' \
  "$tour_kib" "$tours" "$tour_ratio"
echo
printf 'responsiveness: input to the next drawing, ms, median / 90th percentile\n'
printf '  %15s %15s\n' "tab click" "typed key"
for p in 0 1 2 3 4 5 6 7; do
  printf '  %6.1f / %6.1f %6.1f / %6.1f  %s\n' "$(figure "tab:$p" 0.5)" "$(figure "tab:$p" 0.9)" \
    "$(figure "key:$p" 0.5)" "$(figure "key:$p" 0.9)" "${page_names[$p]}"
done
printf '  %6.1f / %6.1f %6.1f / %6.1f  %s\n' "$(figure tab:peer 0.5)" "$(figure tab:peer 0.9)" \
  "$(figure key:peer 0.5)" "$(figure key:peer 0.9)" "Widgets peer: its tabs and text box"

echo
echo "goals"
goal() {  # goal TEXT FIGURE CHECK...
  printf '  %-8s %-11s %s\n' "$("${@:3}" && echo met || echo "NOT MET")" "$2" "$1"
}
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a < b)}'; }
worst() { sort -g | tail -n 1; }
worst_tab=$(for p in 1 2 3 4 5 6 7; do ratio "$(figure "tab:$p" 0.5)" "$(figure tab:0 0.5)"; echo; done | worst)
worst_key=$(for p in 1 2 3 4 5 6 7; do ratio "$(figure "key:$p" 0.5)" "$(figure key:0 0.5)"; echo; done | worst)
worst_p90=$(for p in 0 1 2 3 4 5 6 7; do figure "tab:$p" 0.9; figure "key:$p" 0.9; done | worst)
start_time=$(median <"$work/time_peer") start_mem=$(median <"$work/mem_peer")
goal "every page's tab click: median at most 2x page 材料's" "${worst_tab}x" at_most "$worst_tab" 2
goal "every page's typed key: median at most 2x page 材料's" "${worst_key}x" at_most "$worst_key" 2
goal "every page's 90th percentile under 16 ms" "$worst_p90 ms" below "$worst_p90" 16
goal "peak memory after the tour at most 1.4x the bare floor" "${tour_ratio}x" at_most "$tour_ratio" 1.4
goal "first paint at most 1.0x the Widgets peer" "$(printf %.3f "$start_time")x" at_most "$start_time" 1.0
goal "peak memory after start at most 1.1x the Widgets peer" "$(printf %.3f "$start_mem")x" at_most "$start_mem" 1.1
