#!/bin/bash
# Starts the real program on a virtual X display, clicks and types as a
# person would, and checks what the screen shows. Exit 77 means skipped.
# Where to click comes from the layouts themselves (the probe prints the
# client-area rectangles of the controls used below).
# Usage: xvfb_end_to_end.sh PATH/TO/kelvorin PATH/TO/kv_layout_probe WORK_DIR [PATH/TO/kv_click_to_paint]
# KV_E2E_SHORT=1: only the first part, up to closing the main window (for a slow build).
# KV_E2E_BUS=yes: under a session bus of its own; KV_E2E_BUS=no: without any.
set -u
. "$(dirname "$0")/xvfb_lib.sh"
program=$1
probe=$2
work=$3
click_to_paint=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in Xvfb xdotool xwd xprop xwininfo python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
rm -rf "$work" && mkdir -p "$work"
xvfb_start || skip "Xvfb could not start"
case "${KV_E2E_BUS:-}" in
  yes) session_bus || skip "no session bus could start" ;;
  no) unset DBUS_SESSION_BUS_ADDRESS ;;
esac
shots=$work
# Long enough for the build with sanitizers on a busy machine; what comes in time goes on at once.
patience=60

eval "$("$probe" 2>/dev/null)" || { echo "FAILED: the layout probe did not run"; exit 1; }
private_home "$work/home"
failures=0
# Once a check has failed, the waits after it look once: what follows it is likely to fail too, and the run
# ends with what it saw rather than at ctest's limit.
failed() {
  [ $failures -gt 0 ] || echo "  (the waits from here on look once: what fails after this may fail for it)"
  failures=$((failures + 1)) patience=0
}
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failed; fi
}
same() {  # same DESCRIPTION ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: $2, not $3"; failed; fi
}
python3() { kv_python "$@"; }
more_than() { kv_more_than "$@"; }
at_most() { ! more_than "$1" "$2"; }
# Share of a client-area rectangle (of the window at X, Y) whose pixels differ between two shots.
changed() { share_changed "$1" "$2" $((X + $3)) $((Y + $4)) $((X + $5)) $((Y + $6)); }
# looks NAME CONDITION...: shots NAME until the condition, which may compare it with earlier shots, holds.
kv_looked() { shot "$1" && eval "$2"; }
looks() { wait_until "$patience" kv_looked "$1" "$2"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; echo "$X,$Y,$WIDTH,$HEIGHT"; }

# Outer rectangle: the client's place less the frame's left and top edges. Without a window (a wait for it
# failed), nothing: xwininfo would wait for a click on one.
outer() {
  local id=$1 X Y WIDTH HEIGHT e
  [ -n "$id" ] || return 1
  # xwininfo, not xdotool: xdotool counts the frame twice under a reparenting window manager.
  eval "$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left X: */X=/p; s/^ *Absolute upper-left Y: */Y=/p;
                                             s/^ *Width: */WIDTH=/p; s/^ *Height: */HEIGHT=/p')"
  e=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  set -- $e
  echo "$((X - $1)),$((Y - $3)),$((WIDTH + $1 + $2)),$((HEIGHT + $3 + $4))"
}
# is_outer WINDOW RECTANGLE
is_outer() { [ "$(outer "$1" 2>/dev/null)" = "$2" ]; }
origin() {  # origin WINDOW: X and Y of its client area on the screen
  [ -n "$1" ] || return 1
  eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: */X=/p; s/^ *Absolute upper-left Y: */Y=/p')"
}

# The main window, once at its place (under a window manager, framed) and drawn: sets window, X and Y.
await_main_window() {
  window=$(await_window 'Kelvorin' "$patience" ${1:-})
  [ -n "$window" ] || return 1
  if [ -n "${1:-}" ]; then
    wait_until "$patience" is_outer "$window" 50,50,400,575
  else
    wait_until "$patience" eval '[ "$(geometry)" = 50,50,400,575 ]'
  fi
  await_painted "$window" "$patience"
  origin "$window"
}

"$program" >"$work/program.log" 2>&1 &
pid=$!
if ! await_main_window; then
  echo "FAILED: no window appeared"; cat "$work/program.log"; exit 1
fi
check "title is the layout's caption" titled "$window" "Tarnivo-KelvorinV1.54"
same "window at the layout's place, 400 wide after start-up" "$(geometry)" "50,50,400,575"

shot start
# Keypad "7" of page 材料 writes into the display, and the key looks as before once released.
click "$KEY7_X" "$KEY7_Y"
looks seven 'more_than "$(changed start seven "$DISPLAY_LEFT" "$DISPLAY_TOP" "$DISPLAY_RIGHT" "$DISPLAY_BOTTOM")" 0.002 &&
             at_most "$(changed start seven "$KEY7_LEFT" "$KEY7_TOP" "$KEY7_RIGHT" "$KEY7_BOTTOM")" 0.05'
check "the keypad's 7 changes the display" \
  more_than "$(changed start seven "$DISPLAY_LEFT" "$DISPLAY_TOP" "$DISPLAY_RIGHT" "$DISPLAY_BOTTOM")" 0.002
check "the key looks as it did once released" \
  at_most "$(changed start seven "$KEY7_LEFT" "$KEY7_TOP" "$KEY7_RIGHT" "$KEY7_BOTTOM")" 0.05

# The result box keeps the focus when clicked: Ctrl+A, Ctrl+C put "7" on the desktop clipboard.
if command -v xclip >/dev/null; then
  click "$RESULT_BOX_X" "$RESULT_BOX_Y"
  xdotool key --window "$window" ctrl+a ctrl+c
  wait_until "$patience" selection_is clipboard 7
  same "Ctrl+C copies the result to the desktop clipboard" "$(timeout 5 xclip -o -selection clipboard 2>&1)" "7"
fi

# The tab 单位 brings up the unit page and its conversion grid.
shot before_units
click "$TAB_6_X" "$TAB_6_Y"
looks units 'more_than "$(changed before_units units 20 228 380 478)" 0.3'
check "tab 单位 shows another page" more_than "$(changed before_units units 20 228 380 478)" 0.3

# A click into the value box, End and 5: "15" gives other conversions.
click "$VALUE_BOX_X" "$VALUE_BOX_Y"
xdotool key --window "$window" End 5
grid_changed() { changed "$1" "$2" "$CONVERSION_GRID_LEFT" "$CONVERSION_GRID_TOP" "$CONVERSION_GRID_RIGHT" "$CONVERSION_GRID_BOTTOM"; }
looks typed 'more_than "$(grid_changed units typed)" 0.01'
check "typing into the value box refreshes the conversions" more_than "$(grid_changed units typed)" 0.01
check "the tab row stays" at_most "$(changed units typed 0 0 400 20)" 0.0

# A number pasted from the desktop clipboard refreshes the conversions as typing does.
last=typed
if command -v xclip >/dev/null; then
  set_selection clipboard 2.5
  click "$VALUE_BOX_X" "$VALUE_BOX_Y"
  xdotool key --window "$window" ctrl+a ctrl+v
  looks pasted 'more_than "$(grid_changed typed pasted)" 0.01'
  check "pasting into the value box refreshes the conversions" more_than "$(grid_changed typed pasted)" 0.01
  # What is selected is the primary selection; the middle button pastes another program's.
  xdotool key --window "$window" ctrl+a
  wait_until "$patience" selection_is primary 2.5
  same "Ctrl+A makes the value the primary selection" "$(timeout 5 xclip -o -selection primary 2>&1)" "2.5"
  set_selection primary 9
  xdotool mousemove --window "$window" "$VALUE_BOX_X" "$VALUE_BOX_Y" click 2
  looks middle 'more_than "$(grid_changed pasted middle)" 0.01'
  check "a middle click pastes the primary selection into the value box" more_than "$(grid_changed pasted middle)" 0.01
  last=middle
fi

# Page 型材: the model list drops down under its combo box; a click on its
# third row picks an item.
click "$TAB_1_X" "$TAB_1_Y"
looks catalogue 'more_than "$(changed $last catalogue 20 228 380 478)" 0.1'
click "$MODEL_COMBO_X" "$MODEL_COMBO_Y"
list_top=$((MODEL_COMBO_BOTTOM + 2))
looks dropped 'more_than "$(changed catalogue dropped "$MODEL_COMBO_LEFT" $list_top "$MODEL_COMBO_RIGHT" $((list_top + 16 * 3)))" 0.05'
# A shot shows the list black (see shot): whether it is drawn, its own window tells, the pop-up under the box.
list_lines() {
  local w left=$((X + MODEL_COMBO_LEFT)) top=$((Y + MODEL_COMBO_BOTTOM))
  local X Y  # the pop-up's, by origin
  for w in $(xdotool search --onlyvisible --class kelvorin 2>/dev/null); do
    origin "$w" 2>/dev/null || continue
    if ((X >= left - 4 && X <= left + 4 && Y >= top - 4 && Y <= top + 6)); then
      xwd -id "$w" -silent >"$shots/list.xwd" 2>/dev/null && python3 -S "$here/xwd.py" lines "$shots/list.xwd" ||
        echo 0
      return
    fi
  done
  echo 0
}
looks_listed() { [ "$(list_lines)" -ge 5 ]; }
check "the drop-down list draws its models, a line each" wait_until "$patience" looks_listed
click "$MODEL_COMBO_X" $((list_top + 16 * 2 + 8))
combo_changed() { changed catalogue "$1" "$MODEL_COMBO_LEFT" "$MODEL_COMBO_TOP" "$MODEL_COMBO_RIGHT" "$MODEL_COMBO_BOTTOM"; }
# Picked once the list has gone again.
looks picked 'more_than "$(combo_changed picked)" 0.02 &&
              at_most "$(changed catalogue picked "$MODEL_COMBO_LEFT" $list_top "$MODEL_COMBO_RIGHT" $((list_top + 16 * 3)))" 0.05'
check "picking from the drop-down shows the model in the combo box" more_than "$(combo_changed picked)" 0.02
check "the size list below stays" \
  at_most "$(changed catalogue picked "$SIZE_COMBO_LEFT" "$SIZE_COMBO_TOP" "$SIZE_COMBO_RIGHT" "$SIZE_COMBO_BOTTOM")" 0.0

# 设置 on page 材料 opens the theme window, whose layout has no caption.
click "$TAB_0_X" "$TAB_0_Y"
looks material 'more_than "$(changed picked material 20 228 380 478)" 0.3'
click "$THEME_KEY_X" "$THEME_KEY_Y"
untitled() {  # untitled: the first shown window of the program without a caption
  local w
  for w in $(xdotool search --onlyvisible --class kelvorin 2>/dev/null); do
    [ -z "$(xdotool getwindowname "$w" | tr -d ' ')" ] && { echo "$w"; return 0; }
  done
  return 1
}
wait_until "$patience" untitled >/dev/null
check "the theme window shows no caption" eval 'untitled >/dev/null'

# Closed as the window manager's close button does it, the main window ends the program, and a build
# with sanitizers says then what it found.
python3 "$here/close_window.py" "$window"
wait_until "$patience" eval '! kill -0 $pid 2>/dev/null' || kill $pid
wait $pid
same "closing the main window ends the program" "$?" 0

finish() {
  if [ $failures -ne 0 ]; then
    python3 "$here/xwd.py" pngs "$work"/*.xwd
    echo "$failures checks failed; screenshots in $work"; cat "$work/program.log"; exit 1
  fi
  echo "all checks passed"
  exit 0
}
[ -n "${KV_E2E_SHORT:-}" ] && finish

# 檩条用量计算 on the tools window writes the purlin program into the Tools
# folder beside the program and starts it; a second press starts a second copy
# while the first runs. A copy of the program brings its own Tools folder.
mkdir -p "$work/bin/Tools"
cp "$program" "$work/bin/kelvorin"
"$work/bin/kelvorin" >"$work/program_purlin.log" 2>&1 &
pid=$!
await_main_window
click "$TOOLS_KEY_X" "$TOOLS_KEY_Y"
tools=$(await_window '型材查询计算' "$patience")
check "其它 opens the tools window" test -n "$tools"
await_painted "$tools" "$patience"
purlin_windows() { xdotool search --onlyvisible --name '^檩条用量计算$' 2>/dev/null; }
purlin_count() { purlin_windows | wc -l; }
press_purlin() { xdotool mousemove --window "$tools" "$PURLIN_KEY_X" "$PURLIN_KEY_Y" click 1; }
press_purlin
wait_until "$patience" eval '[ "$(purlin_count)" -ge 1 ]'
same "檩条用量计算 starts the purlin program" "$(purlin_count)" 1
# Without a window manager it opens at the screen's corner, over the key; moved aside as a person would.
first=$(purlin_windows | head -1)
xdotool windowmove "$first" 700 0
wait_until "$patience" eval '[ "$(xdotool getwindowgeometry "$first" | grep -c "Position: 700,")" = 1 ]'
press_purlin
wait_until "$patience" eval '[ "$(purlin_count)" -ge 2 ]'
same "pressed again, a second copy runs beside the first" "$(purlin_count)" 2
purlin_pids=$(for w in $(purlin_windows); do xdotool getwindowpid "$w"; done | sort -u)
same "two programs, not two windows of one" "$(echo "$purlin_pids" | grep -c .)" 2
shot purlin
stop $pid $purlin_pids

# start_framed NAME COMMAND...: openbox, then the program under it until its window is framed and drawn;
# sets wm, pid, window, X and Y, logs in openbox_NAME.log and program_NAME.log.
start_framed() {
  start_openbox "$work/openbox_$1.log"
  wm=$openbox_pid
  "${@:2}" >"$work/program_$1.log" 2>&1 &
  pid=$!
  await_main_window --framed
}

# Under a window manager: outer rectangles are the model's, frame included,
# and a satellite stays above the always-on-top main window and follows it.
if command -v openbox >/dev/null; then
  start_framed wm "$program"
  wait_until "$patience" is_outer "$window" 50,50,400,575
  same "framed main window at the layout's place, 400 wide" "$(outer "$window")" "50,50,400,575"
  click "$HELP_KEY_X" "$HELP_KEY_Y"
  help=$(await_window '使用说明' "$patience" --framed)
  wait_until "$patience" is_outer "$help" 448,50,400,575
  same "help window docked at the main window's right border" "$(outer "$help")" "448,50,400,575"
  stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
  above() {  # above UPPER LOWER: UPPER comes later in the stacking order
    local order i=0 upper=-1 lower=-1
    for w in $(stacking); do
      [ $((w)) -eq "$1" ] && upper=$i
      [ $((w)) -eq "$2" ] && lower=$i
      i=$((i + 1))
    done
    [ $upper -gt $lower ] && [ $lower -ge 0 ]
  }
  wait_until "$patience" above "$help" "$window"
  check "help window above the always-on-top main window" above "$help" "$window"
  # 置顶 off and on again: the help window still belongs to the main window.
  topmost() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
  click "$TOPMOST_BOX_X" "$TOPMOST_BOX_Y"
  wait_until "$patience" eval '! topmost'
  click "$TOPMOST_BOX_X" "$TOPMOST_BOX_Y"
  wait_until "$patience" topmost
  check "main window always on top again" topmost
  wait_until "$patience" above "$help" "$window"
  check "help window above it still" above "$help" "$window"
  # Drag the main window by its title bar; the help window follows.
  # openbox starts the move on the first motion with the button down and follows the motions after it.
  xdotool mousemove 200 60 mousedown 1 mousemove 250 100
  dragged() { xdotool mousemove 299 159 mousemove 300 160 && is_outer "$window" 150,150,400,575; }
  wait_until "$patience" dragged
  xdotool mouseup 1
  same "dragged main window" "$(outer "$window")" "150,150,400,575"
  wait_until "$patience" is_outer "$help" 548,150,400,575
  same "help window followed" "$(outer "$help")" "548,150,400,575"
  stop $pid $wm
fi

# Keyboard and window manager as a person uses them: typing into the summary
# list and finding it in the exported file, scrolling the size formulas to
# their end, maximising the aspect-ratio table from its title bar.
if command -v openbox >/dev/null; then
  # A stand-in spreadsheet program: the export is written and "opened" by it.
  mkdir -p "$work/bin"
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/localc"
  # The desktop's own default for .xlsx comes first: without one, the stand-in. A real Calc would open
  # on this display and take the focus from the windows the keys below go to.
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-mime"
  chmod +x "$work/bin/localc" "$work/bin/xdg-mime"
  start_framed keys env PATH="$work/bin:$PATH" "$program"

  # The summary panel opens from the keyboard: Shift+Tab walks back to its side tab, Enter presses it.
  wait_until "$patience" focused "$window"
  xdotool key --delay 40 $(printf 'shift+Tab %.0s' $(seq 12)) Return
  wait_until "$patience" eval '[ "$(outer "$window" | cut -d, -f3)" = 850 ]'
  same "Shift+Tab to the side tab and Enter open the summary panel" "$(outer "$window" | cut -d, -f3)" 850

  # 序号 and 备注 of a new row of the summary list, typed in place, then exported.
  click "$ADD_BUTTON_X" "$ADD_BUTTON_Y"
  row1=$((SUMMARY_GRID_TOP + 1 + 24 + 12))
  click $((SUMMARY_GRID_LEFT + 1 + 30)) "$row1"
  xdotool type --delay 60 "12"
  xdotool key Return
  # The clipboard and the primary selection in the list: Ctrl+C on a cell, a spreadsheet's cell
  # pasted with its CR LF, Shift+Home selecting in the cell edit, a middle click pasting into it.
  expected_cells="12|None|None|焊接件"
  if command -v xclip >/dev/null; then
    click $((SUMMARY_GRID_LEFT + 1 + 30)) "$row1"
    xdotool key ctrl+c
    wait_until "$patience" selection_is clipboard 12
    same "Ctrl+C copies a cell of the summary list" "$(timeout 5 xclip -o -selection clipboard 2>&1)" "12"
    set_selection clipboard $'Q235B\r\n'
    click $((SUMMARY_GRID_LEFT + 1 + 3 * 65 + 30)) "$row1"
    xdotool key ctrl+v F2 shift+Home
    wait_until "$patience" selection_is primary Q235B
    same "Shift+Home in the cell edit makes the primary selection" "$(timeout 5 xclip -o -selection primary 2>&1)" "Q235B"
    xdotool key Escape
    set_selection primary '钢板'
    # The cell current first, to tell its edit from it: a double click a busy machine parted by more than the
    # double click time leaves it so, and is made again (one more in the edit selects a word of nothing).
    cell_changed() {
      changed "$1" "$2" "$SUMMARY_CELL_1_1_LEFT" "$SUMMARY_CELL_1_1_TOP" "$SUMMARY_CELL_1_1_RIGHT" "$SUMMARY_CELL_1_1_BOTTOM"
    }
    shot cell_before
    click "$SUMMARY_CELL_1_1_X" "$SUMMARY_CELL_1_1_Y"
    looks cell_current 'more_than "$(cell_changed cell_before cell_current)" 0.05'
    edit_opened() {
      xdotool mousemove --window "$window" "$SUMMARY_CELL_1_1_X" "$SUMMARY_CELL_1_1_Y" click --repeat 2 --delay 100 1
      wait_until 5 kv_looked cell_edit 'more_than "$(cell_changed cell_current cell_edit)" 0.05'
    }
    check "a double click on a cell opens its edit" wait_until "$patience" edit_opened
    xdotool click 2
    xdotool key Return
    expected_cells="12|钢板|Q235B|焊接件"
  fi
  # 备注 last: the list scrolls sideways to bring it into view, and the clicks above count from 序号.
  click $((SUMMARY_GRID_LEFT + 1 + 6 * 65 + 30)) "$row1"
  # xdotool gives a character no key has a spare key for its press alone, and Qt, which fetches the map anew
  # when told it changed, may find it undone already on a busy machine and lose the character: each gets a
  # key of its own first.
  spare=($(xmodmap -pke | awk 'NF == 3 {print $2}' | tail -n 3))  # "keycode N =" with nothing after it
  characters=(U710A U63A5 U4EF6)                                    # 焊接件
  for i in 0 1 2; do xmodmap -e "keycode ${spare[$i]} = ${characters[$i]}"; done
  xdotool type --delay 100 "焊接件"
  xdotool key Return
  click "$EXPORT_BUTTON_X" "$EXPORT_BUTTON_Y"
  exported() { ls "$XDG_DATA_HOME"/kelvorin/exports/*.xlsx >/dev/null 2>&1; }
  wait_until "$patience" exported
  export_file=$(ls "$XDG_DATA_HOME"/kelvorin/exports/*.xlsx 2>/dev/null | head -1)
  cells=$(python3 - "$export_file" <<'PY' 2>&1
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print("%s|%s|%s|%s" % (sheet["A2"].value, sheet["B2"].value, sheet["D2"].value, sheet["G2"].value))
PY
)
  same "cells typed and pasted into the summary list are in the exported file" "$cells" "$expected_cells"

  # A click into a long text is answered at once: each click timed to the paint that answers it, three
  # into 20,000 characters against three into the short value the box holds first. The best of each
  # counts, as the machine may be busy; the bound grows with the short clicks' time for the same reason.
  shot before_units
  click "$TAB_6_X" "$TAB_6_Y"  # page 单位
  looks units 'more_than "$(changed before_units units 20 228 380 478)" 0.3'
  if [ -n "$click_to_paint" ] && command -v xclip >/dev/null; then
    best_click() {  # best_click: the fastest of three timed clicks across the value box, in ms
      local best="" x ms
      for x in $((VALUE_BOX_LEFT + 20)) "$VALUE_BOX_X" $((VALUE_BOX_RIGHT - 20)); do
        ms=$(in_time 90 "$click_to_paint" "$(xdotool getwindowname "$window")" "$x" "$VALUE_BOX_Y")
        [ -n "$ms" ] && { [ -z "$best" ] || more_than "$best" "$ms"; } && best=$ms
      done
      echo "${best:-100000}"
    }
    short=$(best_click)
    long_text=$(printf '1234567890%.0s' $(seq 2000))
    set_selection clipboard "$long_text"
    shot short_text
    click "$VALUE_BOX_X" "$VALUE_BOX_Y"
    xdotool key --window "$window" ctrl+a ctrl+v
    looks long_text 'more_than "$(changed short_text long_text "$VALUE_BOX_LEFT" "$VALUE_BOX_TOP" "$VALUE_BOX_RIGHT" "$VALUE_BOX_BOTTOM")" 0.05'
    long=$(best_click)
    echo "a click into a short text answered after $short ms, into 20,000 characters after $long ms"
    check "a click into 20,000 characters is answered within ten times a click into a short text, and 200 ms" \
      more_than "$(python3 -c "print(10 * $short + 200)")" "$long"
    xdotool key --window "$window" ctrl+a ctrl+c
    wait_until "$patience" eval '[ "$(timeout 5 xclip -o -selection clipboard | wc -c)" = 20000 ]'
    same "the value box held the 20,000 characters" "$(timeout 5 xclip -o -selection clipboard | wc -c)" 20000
  fi

  # The size formulas: End shows the last lines, the wheel brings back the first.
  click "$LIFE_TILE_X" "$LIFE_TILE_Y"
  click "$CLOTHES_TILE_X" "$CLOTHES_TILE_Y"
  click "$FORMULA_BUTTON_X" "$FORMULA_BUTTON_Y"
  formula=$(await_window '尺码计算公式' "$patience" --framed)
  await_painted "$formula" "$patience"
  # Keys go where the focus is, which the window manager moves on a click; one that comes while it is
  # still taking the new window in may find it deaf.
  click_to_focus() {
    xdotool mousemove --window "$formula" "$FORMULA_TEXT_X" "$FORMULA_TEXT_Y" click 1
    wait_until 2 focused "$formula"
  }
  wait_until "$patience" click_to_focus
  await_painted "$formula" "$patience"
  origin "$formula"
  shot formula_top
  text_changed() { changed formula_top "$1" "$FORMULA_TEXT_LEFT" "$FORMULA_TEXT_TOP" $((FORMULA_TEXT_RIGHT - 17)) "$FORMULA_TEXT_BOTTOM"; }
  thumb_changed() { changed formula_top "$1" $((FORMULA_TEXT_RIGHT - 16)) $((FORMULA_TEXT_BOTTOM - 60)) $((FORMULA_TEXT_RIGHT - 1)) $((FORMULA_TEXT_BOTTOM - 18)); }
  xdotool key End
  looks formula_end 'more_than "$(text_changed formula_end)" 0.02 && more_than "$(thumb_changed formula_end)" 0.2'
  check "End scrolls the size formulas" more_than "$(text_changed formula_end)" 0.02
  check "the scroll bar's thumb is at the bottom of its track" more_than "$(thumb_changed formula_end)" 0.2
  xdotool click --repeat 8 --delay 50 4
  all_changed() { changed formula_top "$1" "$FORMULA_TEXT_LEFT" "$FORMULA_TEXT_TOP" "$FORMULA_TEXT_RIGHT" "$FORMULA_TEXT_BOTTOM"; }
  looks formula_wheel 'at_most "$(all_changed formula_wheel)" 0.0'
  check "the wheel scrolls back to the first line" at_most "$(all_changed formula_wheel)" 0.0
  # Copied, its lines end in LF alone; selected, it is the primary selection too.
  if command -v xclip >/dev/null; then
    xdotool key ctrl+a ctrl+c
    wait_until "$patience" eval '[ "$(timeout 5 xclip -o -selection clipboard | wc -l)" -gt 10 ]'
    timeout 5 xclip -o -selection clipboard >"$work/formulas_clipboard.txt" 2>&1
    timeout 5 xclip -o -selection primary >"$work/formulas_primary.txt" 2>&1
    same "the size formulas leave with LF line ends" "$(tr -cd '\r' <"$work/formulas_clipboard.txt" | wc -c)" 0
    check "... line by line" test "$(wc -l <"$work/formulas_clipboard.txt")" -gt 10
    check "Ctrl+A makes them the primary selection" cmp -s "$work/formulas_clipboard.txt" "$work/formulas_primary.txt"
  fi

  # The aspect-ratio table has a fixed border; a double click on its title bar maximises it.
  origin "$window"
  click "$TAB_7_X" "$TAB_7_Y"  # page 风震
  click "$RATIO_BUTTON_X" "$RATIO_BUTTON_Y"
  wait_until "$patience" untitled >/dev/null
  ratio=$(untitled)
  check "the aspect-ratio table opened" test -n "$ratio"
  if [ -n "$ratio" ]; then
    wait_until "$patience" kv_framed "$ratio"
    await_painted "$ratio" "$patience"
    X=0 Y=0 shot ratio_normal
    maximised() { xprop -id "$ratio" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
    check "the window manager maximised it" double_click_until "$patience" "$ratio" 200 -8 maximised
    size() { xwininfo -id "$ratio" | sed -n 's/^ *Width: */W=/p; s/^ *Height: */H=/p'; }
    wait_until "$patience" eval 'eval "$(size)"; [ "$W" -gt 1000 -a "$H" -gt 900 ]'
    eval "$(size)"
    check "maximised, it is wider and higher than 620 x 800" test "$W" -gt 1000 -a "$H" -gt 900
    X=0 Y=0
    looks ratio_max 'more_than "$(changed ratio_normal ratio_max 1000 100 1270 1000)" 0.3'
    check "its picture fills the screen" more_than "$(changed ratio_normal ratio_max 1000 100 1270 1000)" 0.3
  fi
  stop $pid $wm
fi

finish
