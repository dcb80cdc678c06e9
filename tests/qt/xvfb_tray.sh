#!/bin/bash
# The real program under openbox with trayer as the notification area: minimised, the window hides
# into its icon and takes its satellite windows (help and themes) off the screen with it, every time;
# a left click on the icon, or the icon menu's 打开, brings it back centred on the screen, wherever it
# stood before, and the satellites docked beside it. Exit 77 means skipped.
# Usage: xvfb_tray.sh PATH/TO/kelvorin PATH/TO/kv_layout_probe [ROUNDS]
. "$(cd "$(dirname "$0")" && pwd)/xvfb_lib.sh"
set -u
program=$1
probe=$2
rounds=${3:-3}

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in Xvfb openbox trayer xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
eval "$(QT_QPA_PLATFORM=offscreen "$probe" 2>/dev/null)" || { echo "FAILED: the layout probe did not run"; exit 1; }
xvfb_start 1280x1024x24 || skip "Xvfb could not start"
private_home "$kv_tmp/home"
unset DBUS_SESSION_BUS_ADDRESS  # the icon goes to trayer, not to a desktop's bus
start_openbox || { echo "FAILED: openbox did not start"; exit 1; }

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); return 1; fi
}

# With no icon yet, trayer's panel asks for no width and may not show: its windows being made is the
# sign it holds the notification area. A trayer that ended before that is started once more.
trayer_made() { [ -n "$(xdotool search --class trayer 2>/dev/null)" ]; }
trayer_pid=""
for attempt in 1 2; do
  trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true >>"$kv_tmp/trayer.log" 2>&1 &
  trayer_pid=$!
  wait_until 30 trayer_made && break
  kill -0 "$trayer_pid" 2>/dev/null && break
done
if ! trayer_made; then
  echo "FAILED: trayer made no window ($(kill -0 "$trayer_pid" 2>/dev/null && echo running || echo ended))"
  cat "$kv_tmp/trayer.log"
  exit 1
fi

"$program" >"$kv_tmp/program.log" 2>&1 &
pid=$!
window=$(await_window 'Tarnivo' 30 --framed)
[ -n "$window" ] || { echo "FAILED: no window appeared"; cat "$kv_tmp/program.log"; exit 1; }

# A line of `xwininfo -id` for the window: absolute corner, width, height, map state.
info() { xwininfo -id "$1" 2>/dev/null | awk -v k="$2" 'index($0, k) { print $NF; exit }'; }
viewable() { [ "$(info "$1" 'Map State:')" = IsViewable ]; }
# Main window and satellites all off the screen.
all_hidden() {
  local id
  for id in "$window" "$help" "$themes"; do viewable "$id" && return 1; done
  return 0
}

# The program's windows that show: the icon is the small one trayer has taken in at the screen's
# foot, the icon's menu a pop-up wider than that.
shown_windows() {
  local id
  for id in $(xdotool search --pid "$pid" 2>/dev/null); do
    [ "$id" != "$window" ] && viewable "$id" && echo "$id"
  done
}
icon_x="" icon_y=""
find_icon() {
  local id w h
  for id in $(shown_windows); do
    w=$(info "$id" 'Width:') h=$(info "$id" 'Height:')
    [ "$w" -le 48 ] && [ "$h" -le 48 ] && [ "$(info "$id" 'Absolute upper-left Y:')" -ge $((screen_h - 48)) ] || continue
    icon_x=$(($(info "$id" 'Absolute upper-left X:') + w / 2)) icon_y=$(($(info "$id" 'Absolute upper-left Y:') + h / 2))
    return 0
  done
  return 1
}
eval "$(xdotool getdisplaygeometry --shell | sed 's/^WIDTH/screen_w/; s/^HEIGHT/screen_h/')"
wait_until 30 find_icon || { echo "FAILED: no icon in the notification area"; cat "$kv_tmp/program.log"; exit 1; }

# The window's frame (its client and the window manager's extents): "LEFT TOP WIDTH HEIGHT".
frame_of() {
  local l r t b
  IFS=, read -r l r t b <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')"
  [ -n "$b" ] || return 1
  echo "$(($(info "$1" 'Absolute upper-left X:') - l)) $(($(info "$1" 'Absolute upper-left Y:') - t))" \
    "$(($(info "$1" 'Width:') + l + r)) $(($(info "$1" 'Height:') + t + b))"
}
near() { local d=$(($1 - $2)); [ "${d#-}" -le 1 ]; }
# The main window's frame stands in the middle of the screen, the help window's beside it overlapping
# its border by 2 pixels, the theme window's touching it.
centred() {
  viewable "$window" && viewable "$help" && viewable "$themes" || return 1
  local x y w h hx hy hw hh tx ty tw th
  read -r x y w h <<<"$(frame_of "$window")" && read -r hx hy hw hh <<<"$(frame_of "$help")" &&
    read -r tx ty tw th <<<"$(frame_of "$themes")" || return 1
  where="frame at $x,$y, $w x $h, the help window's at $hx,$hy, the theme window's at $tx,$ty"
  near "$x" $(((screen_w - w) / 2)) && near "$y" $(((screen_h - h) / 2)) && near "$hx" $((x + w - 2)) &&
    near "$hy" "$y" && near "$tx" $((x + w)) && near "$ty" "$y"
}
# Minimised: the window and every satellite go; which stays on the screen when not.
minimised_away() {
  xdotool windowminimize "$window"
  check "$1" wait_until 30 all_hidden && return 0
  viewable "$window" && echo "  the main window is still viewable"
  viewable "$help" && echo "  the help window is still viewable"
  viewable "$themes" && echo "  the theme window is still viewable"
  return 0
}
# Somewhere else first, as a person drags it, so that coming back where it was is told apart.
move_away() {
  xdotool windowmove "$window" "$1" "$2"
  wait_until 30 eval "[ \"\$(info $window 'Absolute upper-left X:')\" -lt 200 ]"
}
# The icon's menu; its first item is 打开.
menu_x="" menu_y=""
find_menu() {
  local id w h
  for id in $(shown_windows); do
    w=$(info "$id" 'Width:') h=$(info "$id" 'Height:')
    [ "$w" -gt 48 ] && [ "$(info "$id" 'Override Redirect State:')" = yes ] || continue
    menu_x=$(($(info "$id" 'Absolute upper-left X:') + w / 2)) menu_y=$(($(info "$id" 'Absolute upper-left Y:') + h / 4))
    return 0
  done
  return 1
}

# Waits for the window to come back centred; where it stood instead when it did not.
back_centred() {
  where=""
  check "$1" wait_until 30 centred || echo "  the main window's $where, on a $screen_w x $screen_h screen"
}

# The help and theme windows (帮助 and 设置 on page 材料), which dock beside the main window wherever
# that moves. The theme window has no caption.
read -r main_x main_y _ <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left [XY]/ { printf "%s ", $NF }')"
xdotool mousemove $((main_x + HELP_KEY_X)) $((main_y + HELP_KEY_Y)) click 1
help=$(await_window '使用说明' 30 --framed)
[ -n "$help" ] || { echo "FAILED: the help window did not open"; cat "$kv_tmp/program.log"; exit 1; }
xdotool mousemove $((main_x + THEME_KEY_X)) $((main_y + THEME_KEY_Y)) click 1
themes=""
untitled() {
  local id
  for id in $(shown_windows); do
    [ "$id" != "$help" ] && kv_framed "$id" && [ -z "$(xdotool getwindowname "$id" | tr -d ' ')" ] && themes=$id && return 0
  done
  return 1
}
wait_until 30 untitled || { echo "FAILED: the theme window did not open"; cat "$kv_tmp/program.log"; exit 1; }

where=""
for round in $(seq 1 "$rounds"); do
  move_away $((20 + round * 7)) $((30 + round * 5))
  minimised_away "round $round: minimised into the icon, the satellites with it"
  xdotool mousemove "$icon_x" "$icon_y" click 1
  back_centred "round $round: a click on the icon brings it back centred"

  move_away $((60 - round * 7)) $((70 - round * 5))
  minimised_away "round $round: minimised again, the satellites with it"
  xdotool mousemove "$icon_x" "$icon_y" click 3
  if check "round $round: a right click opens the icon's menu" wait_until 30 find_menu; then
    xdotool mousemove "$menu_x" "$menu_y" click 1
    back_centred "round $round: 打开 brings it back centred"
  fi
done

if [ $failures -gt 0 ]; then
  echo "$failures checks failed"
  cat "$kv_tmp/program.log"
  exit 1
fi
echo "all checks passed"
