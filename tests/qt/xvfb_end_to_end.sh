#!/bin/bash
# Starts the real program on a virtual X display, clicks and types as a
# person would, and checks what the screen shows. Exit 77 means skipped.
# Where to click comes from the layouts themselves (the probe prints the
# client-area rectangles of the controls used below).
# Usage: xvfb_end_to_end.sh PATH/TO/kelvorin PATH/TO/kv_layout_probe WORK_DIR [PATH/TO/kv_click_to_paint]
# KV_E2E_SHORT=1: only the first part, up to closing the main window (for a slow build).
# KV_E2E_BUS=yes: under a session bus of its own; KV_E2E_BUS=no: without any.
set -u
program=$1
probe=$2
work=$3
click_to_paint=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wait_for_window.sh"

skip() { echo "SKIPPED: $*"; exit 77; }

if [ -z "${KV_INSIDE_XVFB:-}" ]; then
  for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  session=()
  case "${KV_E2E_BUS:-}" in
    yes) command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
         session=(dbus-run-session --) ;;
    no) unset DBUS_SESSION_BUS_ADDRESS ;;
  esac
  rm -rf "$work" && mkdir -p "$work"
  KV_INSIDE_XVFB=1 "${session[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$probe" "$work" "$click_to_paint"
  status=$?
  [ -e "$work/started" ] || skip "Xvfb could not start"
  exit $status
fi

touch "$work/started"
# The system's Python where there is one: a version manager's shim before it costs a second a call.
python3() { if [ -x /usr/bin/python3 ]; then /usr/bin/python3 "$@"; else command python3 "$@"; fi; }
eval "$("$probe" 2>/dev/null)" || { echo "FAILED: the layout probe did not run"; exit 1; }
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
same() {  # same DESCRIPTION ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: $2, not $3"; failures=$((failures + 1)); fi
}

"$program" >"$work/program.log" 2>&1 &
pid=$!
# Its children too: a child forked by a start that hangs would otherwise wait on after the test.
trap 'pkill -P $pid 2>/dev/null; kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window 'Kelvorin')
if [ -z "$window" ]; then
  echo "FAILED: no window appeared"; cat "$work/program.log"; exit 1
fi
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$window")"
check "title is the layout's caption" test "$(xdotool getwindowname "$window")" = "Tarnivo-KelvorinV1.54"
check "window at the layout's place, 400 wide after start-up" test "$X,$Y,$WIDTH,$HEIGHT" = "50,50,400,575"

shot() { xwd -root -silent >"$work/$1.xwd"; python3 "$here/xwd.py" "$work/$1.xwd" "$work/$1.png"; }
# Share of a client-area rectangle whose pixels differ between two shots.
changed() {
  python3 - "$work/$1.xwd" "$work/$2.xwd" "$X" "$Y" "$3" "$4" "$5" "$6" <<'PY'
import os, sys
sys.path.insert(0, os.environ["KV_HERE"])
from xwd import Dump
a, b = Dump(sys.argv[1]), Dump(sys.argv[2])
x0, y0, left, top, right, bottom = map(int, sys.argv[3:9])
n = total = 0
for y in range(top, bottom):
    for x in range(left, right):
        total += 1
        n += a.pixel(x0 + x, y0 + y) != b.pixel(x0 + x, y0 + y)
print("%.3f" % (n / total))
PY
}
export KV_HERE=$here
more_than() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)" "$1" "$2"; }
at_most() { ! more_than "$1" "$2"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.4; }

shot start
# Keypad "7" of page 材料 writes into the display.
click "$KEY7_X" "$KEY7_Y"
shot seven
check "the keypad's 7 changes the display" \
  more_than "$(changed start seven "$DISPLAY_LEFT" "$DISPLAY_TOP" "$DISPLAY_RIGHT" "$DISPLAY_BOTTOM")" 0.002
check "the key looks as it did once released" \
  at_most "$(changed start seven "$KEY7_LEFT" "$KEY7_TOP" "$KEY7_RIGHT" "$KEY7_BOTTOM")" 0.05

# The result box keeps the focus when clicked: Ctrl+A, Ctrl+C put "7" on the desktop clipboard.
if command -v xclip >/dev/null; then
  click "$RESULT_BOX_X" "$RESULT_BOX_Y"
  xdotool key --window "$window" ctrl+a ctrl+c
  sleep 0.4
  same "Ctrl+C copies the result to the desktop clipboard" "$(timeout 5 xclip -o -selection clipboard 2>&1)" "7"
fi

# The tab 单位 brings up the unit page and its conversion grid.
click "$TAB_6_X" "$TAB_6_Y"
shot units
check "tab 单位 shows another page" more_than "$(changed seven units 20 228 380 478)" 0.3

# A click into the value box, End and 5: "15" gives other conversions.
click "$VALUE_BOX_X" "$VALUE_BOX_Y"
xdotool key --window "$window" End 5
sleep 0.4
shot typed
check "typing into the value box refreshes the conversions" \
  more_than "$(changed units typed "$CONVERSION_GRID_LEFT" "$CONVERSION_GRID_TOP" "$CONVERSION_GRID_RIGHT" "$CONVERSION_GRID_BOTTOM")" 0.01
check "the tab row stays" at_most "$(changed units typed 0 0 400 20)" 0.0

# A number pasted from the desktop clipboard refreshes the conversions as typing does.
if command -v xclip >/dev/null; then
  printf '2.5' | xclip -selection clipboard
  click "$VALUE_BOX_X" "$VALUE_BOX_Y"
  xdotool key --window "$window" ctrl+a ctrl+v
  sleep 0.4
  shot pasted
  check "pasting into the value box refreshes the conversions" \
    more_than "$(changed typed pasted "$CONVERSION_GRID_LEFT" "$CONVERSION_GRID_TOP" "$CONVERSION_GRID_RIGHT" "$CONVERSION_GRID_BOTTOM")" 0.01
  # What is selected is the primary selection; the middle button pastes another program's.
  xdotool key --window "$window" ctrl+a
  sleep 0.4
  same "Ctrl+A makes the value the primary selection" "$(timeout 5 xclip -o -selection primary 2>&1)" "2.5"
  printf '9' | xclip -selection primary
  xdotool mousemove --window "$window" "$VALUE_BOX_X" "$VALUE_BOX_Y" click 2
  sleep 0.4
  shot middle
  check "a middle click pastes the primary selection into the value box" \
    more_than "$(changed pasted middle "$CONVERSION_GRID_LEFT" "$CONVERSION_GRID_TOP" "$CONVERSION_GRID_RIGHT" "$CONVERSION_GRID_BOTTOM")" 0.01
fi

# Page 型材: the model list drops down under its combo box; a click on its
# third row picks an item.
click "$TAB_1_X" "$TAB_1_Y"
shot catalogue
click "$MODEL_COMBO_X" "$MODEL_COMBO_Y"
click "$MODEL_COMBO_X" $((MODEL_COMBO_BOTTOM + 2 + 16 * 2 + 8))
shot picked
check "picking from the drop-down shows the model in the combo box" \
  more_than "$(changed catalogue picked "$MODEL_COMBO_LEFT" "$MODEL_COMBO_TOP" "$MODEL_COMBO_RIGHT" "$MODEL_COMBO_BOTTOM")" 0.02
check "the size list below stays" \
  at_most "$(changed catalogue picked "$SIZE_COMBO_LEFT" "$SIZE_COMBO_TOP" "$SIZE_COMBO_RIGHT" "$SIZE_COMBO_BOTTOM")" 0.0

# 设置 on page 材料 opens the theme window, whose layout has no caption.
click "$TAB_0_X" "$TAB_0_Y"
click "$THEME_KEY_X" "$THEME_KEY_Y"
untitled=""
for w in $(xdotool search --onlyvisible --class kelvorin 2>/dev/null); do
  [ -z "$(xdotool getwindowname "$w" | tr -d ' ')" ] && untitled=$w
done
check "the theme window shows no caption" test -n "$untitled"

# Closed as the window manager's close button does it, the main window ends the program, and a build
# with sanitizers says then what it found.
python3 "$here/close_window.py" "$window"
for _ in $(seq 1 300); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && kill $pid
wait $pid
same "closing the main window ends the program" "$?" 0

finish() {
  if [ $failures -ne 0 ]; then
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
window=$(wait_for_window 'Kelvorin')
sleep 0.5
click "$TOOLS_KEY_X" "$TOOLS_KEY_Y"
tools=$(wait_for_window '型材查询计算' 30)
check "其它 opens the tools window" test -n "$tools"
purlin_windows() { xdotool search --onlyvisible --name '^檩条用量计算$' 2>/dev/null; }
wait_for_purlin_windows() {
  for _ in $(seq 1 100); do
    [ "$(purlin_windows | wc -l)" -ge "$1" ] && break
    sleep 0.1
  done
  purlin_windows | wc -l
}
press_purlin() { xdotool mousemove --window "$tools" "$PURLIN_KEY_X" "$PURLIN_KEY_Y" click 1; sleep 0.4; }
press_purlin
same "檩条用量计算 starts the purlin program" "$(wait_for_purlin_windows 1)" 1
# Without a window manager it opens at the screen's corner, over the key; moved aside as a person would.
xdotool windowmove "$(purlin_windows | head -1)" 700 0; sleep 0.3
press_purlin
same "pressed again, a second copy runs beside the first" "$(wait_for_purlin_windows 2)" 2
purlin_pids=$(for w in $(purlin_windows); do xdotool getwindowpid "$w"; done | sort -u)
same "two programs, not two windows of one" "$(echo "$purlin_pids" | grep -c .)" 2
shot purlin
kill $pid $purlin_pids 2>/dev/null
wait $pid 2>/dev/null

# start_framed NAME COMMAND...: openbox, then the program under it until its window is framed;
# sets wm, pid and window, logs in openbox_NAME.log and program_NAME.log.
start_framed() {
  openbox >"$work/openbox_$1.log" 2>&1 &
  wm=$!
  sleep 1
  "${@:2}" >"$work/program_$1.log" 2>&1 &
  pid=$!
  trap 'kill $pid $wm 2>/dev/null; wait $pid $wm 2>/dev/null' EXIT
  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name 'Kelvorin' 2>/dev/null | head -1)
    [ -n "$window" ] && [ -n "$(xprop -id "$window" _NET_FRAME_EXTENTS | grep =)" ] && break
    sleep 0.1
  done
  sleep 0.5
}

# Under a window manager: outer rectangles are the model's, frame included,
# and a satellite stays above the always-on-top main window and follows it.
if command -v openbox >/dev/null && command -v xwininfo >/dev/null && command -v xprop >/dev/null; then
  start_framed wm "$program"
  # Outer rectangle: the client's place less the frame's left and top edges.
  outer() {
    local id=$1 X Y WIDTH HEIGHT e
    # xwininfo, not xdotool: xdotool counts the frame twice under a reparenting window manager.
    eval "$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left X: */X=/p; s/^ *Absolute upper-left Y: */Y=/p;
                                               s/^ *Width: */WIDTH=/p; s/^ *Height: */HEIGHT=/p')"
    e=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    set -- $e
    echo "$((X - $1)),$((Y - $3)),$((WIDTH + $1 + $2)),$((HEIGHT + $3 + $4))"
  }
  same "framed main window at the layout's place, 400 wide" "$(outer "$window")" "50,50,400,575"
  click "$HELP_KEY_X" "$HELP_KEY_Y"
  help=$(wait_for_window '使用说明' 30)
  sleep 0.5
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
  check "help window above the always-on-top main window" above "$help" "$window"
  # 置顶 off and on again: the help window still belongs to the main window.
  click "$TOPMOST_BOX_X" "$TOPMOST_BOX_Y"
  click "$TOPMOST_BOX_X" "$TOPMOST_BOX_Y"
  check "main window always on top again" eval 'xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE'
  check "help window above it still" above "$help" "$window"
  # Drag the main window by its title bar; the help window follows.
  xdotool mousemove 200 60; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  xdotool mousemove 250 100; sleep 0.2
  xdotool mousemove 300 160; sleep 0.3
  xdotool mouseup 1; sleep 0.8
  same "dragged main window" "$(outer "$window")" "150,150,400,575"
  same "help window followed" "$(outer "$help")" "548,150,400,575"
  kill $pid $wm 2>/dev/null
fi

# Keyboard and window manager as a person uses them: typing into the summary
# list and finding it in the exported file, scrolling the size formulas to
# their end, maximising the aspect-ratio table from its title bar.
if command -v openbox >/dev/null && command -v xwininfo >/dev/null && command -v xprop >/dev/null; then
  # A stand-in spreadsheet program: the export is written and "opened" by it.
  mkdir -p "$work/bin" "$work/home/.local/share"
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/localc"
  chmod +x "$work/bin/localc"
  export XDG_DATA_HOME=$work/home/.local/share
  start_framed keys env PATH="$work/bin:$PATH" "$program"
  origin() {  # origin WINDOW: X and Y of its client area on the screen
    eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: */X=/p; s/^ *Absolute upper-left Y: */Y=/p')"
  }

  # The summary panel opens from the keyboard: Shift+Tab walks back to its side tab, Enter presses it.
  xdotool key --delay 40 $(printf 'shift+Tab %.0s' $(seq 12)) Return
  sleep 0.5
  same "Shift+Tab to the side tab and Enter open the summary panel" \
    "$(outer "$window" | cut -d, -f3)" 850

  # 序号 and 备注 of a new row of the summary list, typed in place, then exported.
  click "$ADD_BUTTON_X" "$ADD_BUTTON_Y"
  row1=$((SUMMARY_GRID_TOP + 1 + 24 + 12))
  click $((SUMMARY_GRID_LEFT + 1 + 30)) "$row1"
  xdotool type --delay 60 "12"; xdotool key Return; sleep 0.3
  # The clipboard and the primary selection in the list: Ctrl+C on a cell, a spreadsheet's cell
  # pasted with its CR LF, Shift+Home selecting in the cell edit, a middle click pasting into it.
  expected_cells="12|None|None|焊接件"
  if command -v xclip >/dev/null; then
    click $((SUMMARY_GRID_LEFT + 1 + 30)) "$row1"
    xdotool key ctrl+c; sleep 0.3
    same "Ctrl+C copies a cell of the summary list" "$(timeout 5 xclip -o -selection clipboard 2>&1)" "12"
    printf 'Q235B\r\n' | xclip -selection clipboard
    click $((SUMMARY_GRID_LEFT + 1 + 3 * 65 + 30)) "$row1"
    xdotool key ctrl+v F2 shift+Home; sleep 0.3
    same "Shift+Home in the cell edit makes the primary selection" "$(timeout 5 xclip -o -selection primary 2>&1)" "Q235B"
    xdotool key Escape
    printf '钢板' | xclip -selection primary
    xdotool mousemove --window "$window" $((SUMMARY_GRID_LEFT + 1 + 65 + 30)) "$row1" click --repeat 2 --delay 100 1
    sleep 0.3
    xdotool click 2; sleep 0.3
    xdotool key Return; sleep 0.3
    expected_cells="12|钢板|Q235B|焊接件"
  fi
  # 备注 last: the list scrolls sideways to bring it into view, and the clicks above count from 序号.
  click $((SUMMARY_GRID_LEFT + 1 + 6 * 65 + 30)) "$row1"
  xdotool type --delay 100 "焊接件"; xdotool key Return; sleep 0.3
  click "$EXPORT_BUTTON_X" "$EXPORT_BUTTON_Y"
  sleep 1
  export_file=$(ls "$XDG_DATA_HOME"/kelvorin/exports/*.xlsx 2>/dev/null | head -1)
  py=python3; [ -x /usr/bin/python3 ] && py=/usr/bin/python3
  cells=$("$py" - "$export_file" <<'PY' 2>&1
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print("%s|%s|%s|%s" % (sheet["A2"].value, sheet["B2"].value, sheet["D2"].value, sheet["G2"].value))
PY
)
  same "cells typed and pasted into the summary list are in the exported file" "$cells" "$expected_cells"

  click "$TAB_6_X" "$TAB_6_Y"  # page 单位
  # A click into a long text is answered at once: 20,000 characters pasted into the value box, then
  # three clicks into it, each timed to the paint that answers it; the best counts, as the machine may be busy.
  if [ -n "$click_to_paint" ] && command -v xclip >/dev/null; then
    printf '1234567890%.0s' $(seq 2000) | xclip -selection clipboard
    click "$VALUE_BOX_X" "$VALUE_BOX_Y"
    xdotool key --window "$window" ctrl+a ctrl+v
    sleep 1
    title=$(xdotool getwindowname "$window")
    best=""
    for x in $((VALUE_BOX_LEFT + 20)) "$VALUE_BOX_X" $((VALUE_BOX_RIGHT - 20)); do
      ms=$(timeout 5 "$click_to_paint" "$title" "$x" "$VALUE_BOX_Y")
      echo "a click into 20,000 characters answered after $ms ms"
      [ -n "$ms" ] && { [ -z "$best" ] || more_than "$best" "$ms"; } && best=$ms
    done
    check "a click into 20,000 characters is answered within 100 ms" more_than 100 "${best:-1000}"
    xdotool key --window "$window" ctrl+a ctrl+c
    sleep 0.4
    same "the value box held the 20,000 characters" "$(timeout 5 xclip -o -selection clipboard | wc -c)" 20000
  fi

  # The size formulas: End shows the last lines, the wheel brings back the first.
  click "$LIFE_TILE_X" "$LIFE_TILE_Y"
  click "$CLOTHES_TILE_X" "$CLOTHES_TILE_Y"
  click "$FORMULA_BUTTON_X" "$FORMULA_BUTTON_Y"
  formula=$(wait_for_window '尺码计算公式' 30)
  sleep 0.5
  xdotool mousemove --window "$formula" "$FORMULA_TEXT_X" "$FORMULA_TEXT_Y" click 1; sleep 0.4
  origin "$formula"
  shot formula_top
  xdotool key End; sleep 0.4
  shot formula_end
  check "End scrolls the size formulas" \
    more_than "$(changed formula_top formula_end "$FORMULA_TEXT_LEFT" "$FORMULA_TEXT_TOP" $((FORMULA_TEXT_RIGHT - 17)) "$FORMULA_TEXT_BOTTOM")" 0.02
  check "the scroll bar's thumb is at the bottom of its track" \
    more_than "$(changed formula_top formula_end $((FORMULA_TEXT_RIGHT - 16)) $((FORMULA_TEXT_BOTTOM - 60)) $((FORMULA_TEXT_RIGHT - 1)) $((FORMULA_TEXT_BOTTOM - 18)))" 0.2
  xdotool click --repeat 8 --delay 50 4; sleep 0.4
  shot formula_wheel
  check "the wheel scrolls back to the first line" \
    at_most "$(changed formula_top formula_wheel "$FORMULA_TEXT_LEFT" "$FORMULA_TEXT_TOP" "$FORMULA_TEXT_RIGHT" "$FORMULA_TEXT_BOTTOM")" 0.0
  # Copied, its lines end in LF alone; selected, it is the primary selection too.
  if command -v xclip >/dev/null; then
    xdotool key ctrl+a ctrl+c; sleep 0.4
    timeout 5 xclip -o -selection clipboard >"$work/formulas_clipboard.txt" 2>&1
    timeout 5 xclip -o -selection primary >"$work/formulas_primary.txt" 2>&1
    same "the size formulas leave with LF line ends" "$(tr -cd '\r' <"$work/formulas_clipboard.txt" | wc -c)" 0
    check "... line by line" test "$(wc -l <"$work/formulas_clipboard.txt")" -gt 10
    check "Ctrl+A makes them the primary selection" cmp -s "$work/formulas_clipboard.txt" "$work/formulas_primary.txt"
  fi

  # The aspect-ratio table has a fixed border; a double click on its title bar maximises it.
  click "$TAB_7_X" "$TAB_7_Y"  # page 风震
  click "$RATIO_BUTTON_X" "$RATIO_BUTTON_Y"
  sleep 1
  ratio=""
  for w in $(xdotool search --onlyvisible --class kelvorin 2>/dev/null); do
    [ -z "$(xdotool getwindowname "$w" | tr -d ' ')" ] && ratio=$w
  done
  check "the aspect-ratio table opened" test -n "$ratio"
  if [ -n "$ratio" ]; then
    origin "$ratio"
    X=0 Y=0 shot ratio_normal
    xdotool mousemove $((X + 200)) $((Y - 8)) click --repeat 2 --delay 100 1
    sleep 1
    check "the window manager maximised it" eval 'xprop -id "$ratio" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ'
    eval "$(xwininfo -id "$ratio" | sed -n 's/^ *Width: */W=/p; s/^ *Height: */H=/p')"
    check "maximised, it is wider and higher than 620 x 800" test "$W" -gt 1000 -a "$H" -gt 900
    shot ratio_max
    X=0 Y=0
    check "its picture fills the screen" more_than "$(changed ratio_normal ratio_max 1000 100 1270 1000)" 0.3
  fi
  kill $pid $wm 2>/dev/null
fi

finish
