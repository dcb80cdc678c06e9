#!/bin/bash
# Chinese typed through a real input method: fcitx5 with pinyin, on a session bus of the test's own and
# configured in its own home, composes in a cell of the summary list, beside which its candidates
# show, and commits 钢板 there; with the method in Chinese mode the calculator's keys still reach
# page 材料, whose Ctrl+C copies the weight. Exit 77: skipped, fcitx5 is not installed.
# Usage: xvfb_input_method.sh PATH/TO/kelvorin PATH/TO/kv_layout_probe WORK_DIR (the logs and a shot of a failure)
. "$(dirname "$0")/xvfb_lib.sh"
set -u
program=$1
probe=$2
work=$3
rm -rf "$work" && mkdir -p "$work"

command -v fcitx5 >/dev/null || {
  echo "SKIPPED: fcitx5 is not installed"
  exit 77
}
give_up() {
  echo "FAILED: $*"
  for log in "$work"/*.log; do
    echo "--- $log"
    tail -20 "$log"
  done
  exit 1
}
eval "$("$probe" 2>/dev/null)" || give_up "the layout probe did not run"
xvfb_start || give_up "Xvfb could not start"
private_home "$kv_tmp/home"
start_openbox "$work/openbox.log" || give_up "openbox did not manage the screen"

start_fcitx5 "$work" || give_up "fcitx5 did not come up on the bus"

"$program" >"$work/program.log" 2>&1 &
window=$(await_window '^Tarnivo-Kelvorin' 60 --framed)
[ -n "$window" ] || give_up "the program's window did not appear"
xdotool windowactivate --sync "$window" >/dev/null 2>&1

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then ok "$1"; else fail "$1"; fi
}
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
eval "$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left X: */origin_x=/p; s/^ *Absolute upper-left Y: */origin_y=/p')"
# The cell 材料名称 of the list's first row on the screen.
cell_left=$((origin_x + SUMMARY_CELL_1_1_LEFT)) cell_top=$((origin_y + SUMMARY_CELL_1_1_TOP))
cell_right=$((origin_x + SUMMARY_CELL_1_1_RIGHT)) cell_bottom=$((origin_y + SUMMARY_CELL_1_1_BOTTOM))

# The side panel, a blank member added, and the edit of its 材料名称 begun.
click_at "$PANEL_TOGGLE_X" "$PANEL_TOGGLE_Y"
wide() { [ "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')" -gt 800 ]; }
wait_until 30 wide || give_up "the side panel did not open"
click_at "$ADD_BUTTON_X" "$ADD_BUTTON_Y"
click_at "$SUMMARY_CELL_1_1_X" "$SUMMARY_CELL_1_1_Y"
xdotool key F2

# Chinese mode for the cell's input context, switched on if it is not on yet: by fcitx5-remote -o, as the
# trigger key would turn it off again where the mode the context starts in comes late.
chinese() { [ "$(fcitx5-remote 2>/dev/null)" = 2 ]; }
switched_on() { chinese || { fcitx5-remote -o >/dev/null 2>&1; false; }; }
wait_until 30 switched_on || give_up "fcitx5 did not switch to pinyin (state $(fcitx5-remote 2>/dev/null))"

shot empty_cell
xdotool type --delay 100 gang
candidates() { xdotool search --onlyvisible --name '^Fcitx5 Input Window$' 2>/dev/null | head -1; }
shown() { [ -n "$(candidates)" ]; }
popup=""
wait_until 30 shown && popup=$(candidates)
if [ -z "$popup" ]; then
  fail "fcitx5 shows no candidates for \"gang\""
else
  ok "fcitx5 shows candidates for \"gang\""
  eval "$(xwininfo -id "$popup" | sed -n 's/^ *Absolute upper-left X: */popup_x=/p; s/^ *Absolute upper-left Y: */popup_y=/p;
                                         s/^ *Width: */popup_w=/p; s/^ *Height: */popup_h=/p')"
  # Beside the cell: its edge within a few pixels of the cell's, below it or, at the screen's foot, above.
  near() { [ "$1" -ge $(($2 - 40)) ] && [ "$1" -le $(($3 + 40)) ]; }
  check "the candidates ($popup_x,$popup_y) stand beside the cell ($cell_left,$cell_top)-($cell_right,$cell_bottom)" \
    eval 'near "$popup_x" "$cell_left" "$cell_right" &&
          { near "$popup_y" "$cell_bottom" "$cell_bottom" || near $((popup_y + popup_h)) "$cell_top" "$cell_top"; }'
fi
check "the composition is drawn in the cell" \
  await_change 30 composing empty_cell "$cell_left" "$cell_top" "$cell_right" "$cell_bottom" 0.02

# Space picks the first candidate; Enter keeps the edit. Copied, the cell gives what it holds.
xdotool type --delay 100 ban
xdotool key space
gone() { [ -z "$(candidates)" ]; }
wait_until 30 gone || fail "the candidates stayed after the choice"
xdotool key Return
click_at "$SUMMARY_CELL_1_1_X" "$SUMMARY_CELL_1_1_Y"
copied() {
  xdotool key ctrl+c
  wait_until 2 selection_is clipboard "$1"
}
check "\"gangban\" and Space through pinyin give 钢板 in the cell" wait_until 30 copied 钢板

# Page 材料 in Chinese mode: the key box takes the keys themselves, as the calculator's keyboard.
click_at "$TAB_0_X" "$TAB_0_Y"
xdotool key --delay 80 h 5 0 0 KP_Multiply 2 0 0 KP_Multiply 6 KP_Multiply 8 KP_Multiply 1 0 0 0 Return
check "h500*200*6*8*1000 and Enter with pinyin on give 47.916, which Ctrl+C copies" wait_until 30 copied 47.916

if [ $failures -ne 0 ]; then
  shot failed
  kv_python "$kv_lib_dir/xwd.py" "$shots/failed.xwd" "$work/failed.png"
  echo "$failures checks failed; the screen as it was in $work/failed.png"
  tail -20 "$work/program.log" "$work/fcitx5.log"
  exit 1
fi
echo "all checks passed"
