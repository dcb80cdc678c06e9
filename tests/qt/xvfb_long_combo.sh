#!/bin/bash
# Another program (xclip) holds a long line in the clipboard. The real program under openbox takes it by
# Ctrl+V into a cell edit of the summary list (F2 began it), then into the field of the province box
# (组合框_地区, page 风震; Ctrl+A selected its text); keys follow each paste. The box answers the paste and
# each key with about as much of the processor's time as the cell does, and its peak resident memory grows
# about as much: it draws only what shows, as the cell does. Processor time, not the clock's: on a busy
# machine the wait for a turn of the processor says nothing of the program.
#   xvfb_long_combo.sh PATH/TO/kelvorin PATH/TO/kv_layout_probe PATH/TO/kv_click_to_paint [MIB]
source "$(dirname "$0")/xvfb_lib.sh"
set -u
program=$1 probe=$2 click_to_paint=$3 mib=${4:-64}
for tool in Xvfb xclip xdotool openbox; do command -v "$tool" >/dev/null || exit 77; done
xvfb_start || exit 77
private_home "$kv_tmp/home"
start_openbox || exit 77
eval "$("$probe" 2>/dev/null)" || { echo "the layout probe did not run" >&2; exit 1; }

# Numbers, units and Chinese on one line, as both take a line.
kv_python -c "
import sys
piece = '12.5 kg 钢材 T.X0 4500 '.encode()
size = int(sys.argv[1]) << 20
open(sys.argv[2], 'wb').write((piece * (size // len(piece) + 1))[:size])" "$mib" "$kv_tmp/text"
bytes=$(stat -c %s "$kv_tmp/text")

# xclip holds the text until another owner (the program's Ctrl+C) takes the clipboard.
offer_text() {
  xclip -quiet -selection clipboard <"$kv_tmp/text" 2>"$kv_tmp/xclip.log" &
  xclip_pid=$!
  wait_until 30 grep -q "request number 1" "$kv_tmp/xclip.log" || { echo "xclip did not take the clipboard" >&2; exit 1; }
}

"$program" >"$kv_tmp/program.log" 2>&1 &
pid=$!
window=$(await_window '^Tarnivo-Kelvorin' 60 --framed)
[ -n "$window" ] || { echo "the program's window did not appear" >&2; exit 1; }
title=$(xdotool getwindowname "$window")
xdotool windowactivate --sync "$window" >/dev/null 2>&1
await_painted "$window" 60
kib() { sed -n "s/^$1:[[:space:]]*\([0-9]*\).*/\1/p" "/proc/$pid/status"; }

# Whether the process is gone, or only waits to be reaped.
ended() { [[ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null)" != [^Z]* ]]; }
# The processor time the program has used, all its threads, in clock ticks; whether its threads all sleep.
cpu_ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
asleep() { ! grep -q '^State:[[:space:]]*R' /proc/"$pid"/task/*/status 2>/dev/null; }
# Whether the program has slept, using no processor time, for a fifth of a second: done with what came
# before, which may go on after its paint (a selection made the desktop's). Asleep too, for a busy
# machine may give a program with work to do no turn in that time.
idle() {
  local before
  asleep || return 1
  before=$(cpu_ticks)
  sleep 0.2
  asleep && [ "$(cpu_ticks)" = "$before" ]
}
# The processor time, in ms, the program spends on what answers a key: from idle, through its next
# paint, to idle again.
timed() {
  local before
  wait_until 120 idle
  before=$(cpu_ticks)
  timeout 90 "$click_to_paint" "$title" "$1" >/dev/null || { echo "no paint answered $1" >&2; echo 100000; return; }
  wait_until 120 idle
  echo $((($(cpu_ticks) - before) * 1000 / $(getconf CLK_TCK)))
}
# A click at X Y or keys once the program is idle, and their answer awaited: each step finds the state the
# one before it left.
act() {
  wait_until 120 idle
  timeout 90 "$click_to_paint" "$title" "$@" >/dev/null || { echo "no paint answered $*" >&2; exit 1; }
}
# The paste and the keys after it into the box with the keyboard, as WHERE_PASTE_MS, WHERE_KEY_MS (in
# the order of `keys`), WHERE_COPIED (what Ctrl+C then gave the desktop, in bytes) and WHERE_GROWN_KIB
# (the peak of it all over what was resident before).
keys=(a BackSpace Left shift+Left Home End shift+Home)
paste_and_keys() {  # paste_and_keys WHERE
  local before key key_ms=()
  offer_text
  before=$(kib VmRSS)
  echo 5 >"/proc/$pid/clear_refs"
  printf -v "$1_PASTE_MS" %s "$(timed ctrl+v)"
  for key in "${keys[@]}"; do key_ms+=("$(timed "$key")"); done
  printf -v "$1_KEY_MS" %s "${key_ms[*]}"
  # All is selected: Ctrl+C hands it to the desktop whole.
  wait_until 120 idle
  xdotool key ctrl+c
  wait_until 30 ended "$xclip_pid"
  printf -v "$1_COPIED" %s "$(timeout 60 xclip -o -selection clipboard | wc -c)"
  printf -v "$1_GROWN_KIB" %s $(($(kib VmHWM) - before))
}
# The cell's figure against the box's: the box within twice the cell's and a little more.
failed=0
compare() {  # compare WHAT CELL BOX SLACK
  if kv_python -c "import sys; sys.exit(0 if float(sys.argv[2]) <= 2 * float(sys.argv[1]) + float(sys.argv[3]) else 1)" \
    "$2" "$3" "$4"; then
    echo "ok: $1: $3 in the box, $2 in the cell"
  else
    echo "FAILED: $1: $3 in the box, $2 in the cell" >&2
    failed=1
  fi
}

# The side panel, a blank member added, and the edit of its 材料名称 begun: nothing in it to select.
act "$PANEL_TOGGLE_X" "$PANEL_TOGGLE_Y"
wide() { [ "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')" -gt 800 ]; }
wait_until 30 wide || { echo "the side panel did not open" >&2; exit 1; }
act "$ADD_BUTTON_X" "$ADD_BUTTON_Y"
act "$SUMMARY_CELL_1_1_X" "$SUMMARY_CELL_1_1_Y"
act F2
paste_and_keys cell
act Escape
act "$PANEL_TOGGLE_X" "$PANEL_TOGGLE_Y"
act "$TAB_7_X" "$TAB_7_Y"
act "$PROVINCE_COMBO_X" "$PROVINCE_COMBO_Y"
act Escape  # the click opened the list
act ctrl+a
paste_and_keys box

for where in cell box; do
  paste_ms=${where}_PASTE_MS keys_ms=${where}_KEY_MS grown=${where}_GROWN_KIB
  echo "$mib MiB pasted into the $where in ${!paste_ms} ms of processor time, the keys after it (${keys[*]}) in" \
    "${!keys_ms} ms, the peak $((${!grown} / 1024)) MiB above what was resident before"
done
compare "the paste's time (ms)" "$cell_PASTE_MS" "$box_PASTE_MS" 500
read -r -a cell_keys <<<"$cell_KEY_MS"
read -r -a box_keys <<<"$box_KEY_MS"
for i in "${!keys[@]}"; do compare "${keys[$i]}'s time (ms)" "${cell_keys[$i]}" "${box_keys[$i]}" 200; done
compare "the peak's growth (KiB)" "$cell_GROWN_KIB" "$box_GROWN_KIB" $((bytes / 1024))
for where in cell box; do
  copied=${where}_COPIED
  [ "${!copied}" = "$bytes" ] || { echo "FAILED: Ctrl+C in the $where gave ${!copied} bytes, not $bytes" >&2; failed=1; }
done
exit $failed
