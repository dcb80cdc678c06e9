#!/bin/bash
# The calculator's keys as a person types them into the real program under openbox:
# - after a mouse click on a bolt kind of page 螺栓, the member typed next is worked out;
# - keys typed while a Ctrl+V waits for a clipboard owner that never answers go where they were typed,
#   on page 材料 into the member worked out and on page CNC备料 into its dimension box, and the box that
#   says the paste failed comes after them; Enter closes it. Where fcitx5 is installed, the pastes once
#   more with it running in pinyin mode: the dimension box takes free text, so its keys go through it.
# Exit 77 means skipped.
# Usage: xvfb_keys.sh PATH/TO/kelvorin PATH/TO/kv_layout_probe PATH/TO/kv_silent_owner WORK_DIR
. "$(dirname "$0")/xvfb_lib.sh"
set -u
program=$1 probe=$2 owner=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
shots=$work

skip() { echo "SKIPPED: $*"; exit 77; }
give_up() {
  echo "FAILED: $*"
  tail -20 "$work"/*.log
  exit 1
}
for tool in Xvfb openbox xdotool xclip xwd xwininfo xprop; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
eval "$("$probe" 2>/dev/null)" || give_up "the layout probe did not run"
xvfb_start || skip "Xvfb could not start"
private_home "$work/home"
start_openbox "$work/openbox.log" || give_up "openbox did not manage the screen"

failures=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
copied() {
  xdotool key ctrl+c
  wait_until 2 selection_is clipboard "$1"
}
member() { xdotool key --delay 80 Escape "$@" Return; }

# start_program NAME: the program, once its window is framed and drawn; sets pid, window, X and Y.
start_program() {
  "$program" >"$work/program_$1.log" 2>&1 &
  pid=$!
  window=$(await_window '^Tarnivo-Kelvorin' 60 --framed)
  [ -n "$window" ] || give_up "the program's window did not appear"
  await_painted "$window" 60
  eval "$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left X: */X=/p; s/^ *Absolute upper-left Y: */Y=/p')"
  wait_until 30 focused "$window" || xdotool windowactivate --sync "$window" >/dev/null 2>&1
}

# paste_while_silent KEYS...: Ctrl+V while an owner that never answers has just taken the clipboard, the
# keys typed during the 5 s the paste waits for it; sets message to the box that then says why.
paste_while_silent() {
  [ -z "${owner_pid:-}" ] || stop "$owner_pid"
  start_owner "$kv_tmp/owner.out" "$owner" || give_up "the silent owner did not take the clipboard"
  xdotool key ctrl+v
  sleep 0.5
  xdotool key --delay 80 "$@"
  message=$(await_window '^信息：$' 30)
}
# close_message: Enter on the box, once it has the keyboard.
close_message() {
  wait_until 30 focused "$message" && xdotool key Return && wait_until 30 eval '! kv_shown "^信息：$"'
}
result_changed() {
  share_changed "$1" "$2" $((X + RESULT_BOX_LEFT)) $((Y + RESULT_BOX_TOP)) $((X + RESULT_BOX_RIGHT)) $((Y + RESULT_BOX_BOTTOM))
}
select_and_copy() {
  xdotool key ctrl+a ctrl+c
  wait_until 2 selection_is clipboard "$1"
}

# pastes WITH: both pages' pastes, the checks named after what runs beside the program.
pastes() {
  local with=$1 share
  # Page 材料: d30, Ctrl+V, then *6000 and Enter during the wait.
  click_at "$TAB_0_X" "$TAB_0_Y"
  xdotool key --delay 80 Escape d 3 0
  paste_while_silent KP_Multiply 6 0 0 0 Return
  check "$with: the paste says the owner did not answer" test -n "$message"
  shot "message_shown_$with"
  check "$with: Enter closes the box" close_message
  check "$with: d30*6000 typed during the wait gives 33.276" wait_until 30 copied 33.276
  shot "message_closed_$with"
  share=$(result_changed "message_shown_$with" "message_closed_$with")
  check "$with: the member was worked out when the box came: the result shows the same since" \
    eval '[ -n "$share" ] && ! kv_more_than "$share" 0'

  # Page CNC备料: 500*200, Ctrl+V, then *6 and Enter during the wait, kept in the dimension box.
  click_at "$TAB_2_X" "$TAB_2_Y"
  click_at "$CNC_SIZE_BOX_X" "$CNC_SIZE_BOX_Y"
  xdotool key --delay 80 ctrl+a BackSpace 5 0 0 KP_Multiply 2 0 0
  paste_while_silent KP_Multiply 6 Return
  check "$with: the paste in the dimension box says the owner did not answer" test -n "$message"
  check "$with: Enter closes that box too" close_message
  check "$with: the dimension box holds 500*200*6" wait_until 30 select_and_copy '500*200*6'
}

start_program plain
click_at "$TAB_3_X" "$TAB_3_Y"
click_at "$ORDINARY_BOLT_X" "$ORDINARY_BOLT_Y"
member h 5 0 0 KP_Multiply 2 0 0 KP_Multiply 6 KP_Multiply 8 KP_Multiply 1 0 0 0
check "after a click on 普通螺栓, h500*200*6*8*1000 and Enter give 47.916" wait_until 30 copied 47.916
click_at "$HIGH_STRENGTH_BOLT_X" "$HIGH_STRENGTH_BOLT_Y"
member d 2 0 KP_Multiply 6 0 0 0
check "after a click on 高强螺栓, d20*6000 and Enter give 14.789" wait_until 30 copied 14.789
pastes plain
stop "$pid"

if command -v fcitx5 >/dev/null; then
  start_fcitx5 "$work" || give_up "fcitx5 did not come up on the bus"
  start_program fcitx5
  pastes fcitx5
  stop "$pid"
fi

if [ $failures -ne 0 ]; then
  shot failed
  for f in "$work"/*.xwd; do kv_python "$kv_lib_dir/xwd.py" "$f" "${f%.xwd}.png"; done
  echo "$failures checks failed; screenshots in $work"
  tail -20 "$work"/program_*.log
  exit 1
fi
echo "all checks passed"
