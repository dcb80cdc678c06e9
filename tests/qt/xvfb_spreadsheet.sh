#!/bin/bash
# A block of cells copied in LibreOffice Calc and pasted into the summary list fills one cell a field;
# copied back from the list and pasted into Calc, it is the same block there. Both programs run on an X
# display of the test's own under openbox, with a home and a Calc profile of their own. Exit 77: skipped.
# Usage: xvfb_spreadsheet.sh PATH/TO/kelvorin PATH/TO/kv_layout_probe WORK_DIR (the logs and a shot of a failure)
. "$(dirname "$0")/xvfb_lib.sh"
set -u
program=$1
probe=$2
work=$3
rm -rf "$work" && mkdir -p "$work"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
for tool in Xvfb openbox xdotool xclip xprop soffice; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
eval "$("$probe" 2>/dev/null)" || {
  echo "FAILED: the layout probe did not run"
  exit 1
}
xvfb_start || skip "Xvfb could not start"
private_home "$kv_tmp/home"
start_openbox || {
  echo "FAILED: openbox did not manage the screen"
  exit 1
}

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# Whether the clipboard holds exactly these bytes, a last line end included.
clipboard_holds() {
  printf '%s' "$1" >"$kv_tmp/want"
  timeout 5 xclip -o -selection clipboard >"$kv_tmp/clipboard" 2>/dev/null && cmp -s "$kv_tmp/want" "$kv_tmp/clipboard"
}
# check DESCRIPTION SECONDS TEXT: the clipboard comes to hold TEXT in time.
check_clipboard() {
  if wait_until "$2" clipboard_holds "$3"; then
    ok "$1"
  else
    fail "$1: the clipboard holds \"$(cat "$kv_tmp/clipboard")\", not \"$3\""
  fi
}
# Keys go where the window manager put the focus, as a person's do.
keys_to() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  xdotool key --clearmodifiers "${@:2}"
}
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# Calc opens the block from a file of its own; its first start asks nothing.
block=$'钢板\tPL10X200\n角钢\tL50X5\n'
printf '钢板,PL10X200\n角钢,L50X5\n' >"$kv_tmp/block.csv"
mkdir -p "$kv_tmp/calc/user"
cat >"$kv_tmp/calc/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
XCU
soffice -env:UserInstallation="file://$kv_tmp/calc" --calc --norestore --nologo \
  --infilter="CSV:44,34,76,1" "$kv_tmp/block.csv" >"$work/calc.log" 2>&1 &
"$program" >"$work/program.log" 2>&1 &

window=$(await_window '^Tarnivo-Kelvorin' 60)
[ -n "$window" ] || {
  echo "FAILED: the program's window did not appear"
  cat "$work/program.log"
  exit 1
}
calc=$(await_window 'block.csv - LibreOffice Calc' 180)
[ -n "$calc" ] || {
  echo "FAILED: Calc's window did not appear"
  cat "$work/calc.log"
  exit 1
}

# The side panel opened and two blank members added: the list has rows 1 and 2.
xdotool windowactivate --sync "$window"
click_at "$PANEL_TOGGLE_X" "$PANEL_TOGGLE_Y"
wide() { [ "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')" -gt 800 ]; }
wait_until 30 wide || fail "the side panel did not open"
click_at "$ADD_BUTTON_X" "$ADD_BUTTON_Y"
click_at "$ADD_BUTTON_X" "$ADD_BUTTON_Y"

# Calc's 2 x 2 block A1:B2, copied; asked again until Calc has the keys (it may still be starting).
calc_copies() {
  keys_to "$calc" ctrl+Home shift+Right shift+Down ctrl+c
  wait_until 3 clipboard_holds "$1"
}
wait_until 120 calc_copies "$block" || fail "Calc copies its block: \"$(cat "$kv_tmp/clipboard")\""

# Pasted at 材料名称 of row 1, it fills the four cells; each copied alone leaves as it is.
xdotool windowactivate --sync "$window"
click_at "$SUMMARY_CELL_1_1_X" "$SUMMARY_CELL_1_1_Y"
keys_to "$window" ctrl+v
for cell in 1_1:钢板 1_2:PL10X200 2_1:角钢 2_2:L50X5; do
  at=${cell%%:*}
  x=SUMMARY_CELL_${at}_X y=SUMMARY_CELL_${at}_Y
  click_at "${!x}" "${!y}"
  keys_to "$window" ctrl+c
  check_clipboard "cell ${at/_/,} holds ${cell#*:}" 30 "${cell#*:}"
done

# The block selected in the list leaves as Calc gives it: rows of tab-separated cells, each ended by LF.
click_at "$SUMMARY_CELL_1_1_X" "$SUMMARY_CELL_1_1_Y"
keys_to "$window" shift+Down shift+Right ctrl+c
check_clipboard "the list copies the block as Calc does" 30 "$block"

# Pasted at D1 in Calc (through its import of text, confirmed as it offers it), A1:E2 then holds the
# block twice, column C empty between.
keys_to "$calc" ctrl+Home Right Right Right ctrl+v
if import=$(await_window 'Text Import' 60) && [ -n "$import" ]; then
  keys_to "$import" Return
  wait_until 60 eval '[ -z "$(xdotool search --onlyvisible --name "Text Import" 2>/dev/null)" ]' ||
    fail "Calc's text import did not close"
fi
twice=$'钢板\tPL10X200\t\t钢板\tPL10X200\n角钢\tL50X5\t\t角钢\tL50X5\n'
calc_copies_both() {
  keys_to "$calc" ctrl+Home shift+Right shift+Right shift+Right shift+Right shift+Down ctrl+c
  wait_until 3 clipboard_holds "$twice"
}
if wait_until 60 calc_copies_both; then
  ok "Calc holds the block pasted from the list"
else
  fail "Calc's A1:E2 is \"$(cat "$kv_tmp/clipboard")\""
fi

if [ $failures -ne 0 ]; then
  shot failed
  kv_python "$kv_lib_dir/xwd.py" "$shots/failed.xwd" "$work/failed.png"
  echo "$failures checks failed; the screen as it was in $work/failed.png"
  cat "$work/program.log"
  exit 1
fi
echo "all checks passed"
