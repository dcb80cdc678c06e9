#!/bin/bash
# The real program under openbox on a session bus that will not do. Exit 77 means skipped.
#   deaf: the bus takes the connection and never answers. The window still comes within 5 s, stderr says
#         the program runs without a bus, and it closes cleanly.
#   none: no bus at all, where D-Bus would start one of its own (dbus-x11's autolaunch). None is started:
#         nothing of dbus-launch or dbus-daemon outlives the program, nothing new under HOME or TMPDIR.
# Usage: xvfb_session_bus.sh PATH/TO/kelvorin deaf|none
. "$(cd "$(dirname "$0")" && pwd)/xvfb_lib.sh"
set -u
program=$1
mode=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ "$mode" = none ] && ! command -v dbus-launch >/dev/null && skip "dbus-x11 is not installed"
xvfb_start || skip "Xvfb could not start"
private_home "$kv_tmp/home"
export TMPDIR=$kv_tmp/tmp
mkdir -p "$TMPDIR"
start_openbox || { echo "FAILED: openbox did not start"; exit 1; }

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

case "$mode" in
  deaf)
    # Takes every connection and keeps it, reading nothing: a client waits for the bus's word forever.
    kv_python - "$kv_tmp/deaf" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
PY
    wait_until 30 test -S "$kv_tmp/deaf" || { echo "FAILED: the deaf bus did not start"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$kv_tmp/deaf"
    # A desktop's accessibility bus, as deaf, which Qt's bridge would connect to directly.
    export AT_SPI_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    ;;
  none) unset DBUS_SESSION_BUS_ADDRESS ;;
  *) echo "usage: $0 PROGRAM deaf|none"; exit 2 ;;
esac
listing() { (cd "$1" && find . | sort); }
home_before=$(listing "$HOME")
tmp_before=$(listing "$TMPDIR")

"$program" >"$kv_tmp/stdout" 2>"$kv_tmp/stderr" &
pid=$!
window=$(await_window '^Tarnivo-Kelvorin' 5)
check "the main window is mapped within 5 s" test -n "$window"
if [ "$mode" = deaf ]; then
  said=$(grep -c 'session bus' "$kv_tmp/stderr")
  check "stderr says in one line that the program runs without the session bus" test "$said" = 1
fi
if [ -z "$window" ]; then
  window=$(await_window '^Tarnivo-Kelvorin' 20)
  [ -n "$window" ] || { echo "FAILED: no window in 20 s more either"; cat "$kv_tmp/stderr"; exit 1; }
fi
await_painted "$window" 60
kv_python "$here/close_window.py" "$window"
wait_until 60 eval '! kill -0 $pid 2>/dev/null' || kill $pid
wait $pid
status=$?
check "closing the main window ends the program cleanly" test "$status" = 0

if [ "$mode" = none ]; then
  wait_until 5 eval '[ -z "$(strays "$kv_xvfb_pid" "$openbox_pid" "$BASHPID")" ]'
  left=$(strays "$kv_xvfb_pid" "$openbox_pid" "$BASHPID")
  check "no process the program started is left: ${left:-none}" test -z "$left"
  check "nothing new under HOME: $(comm -13 <(echo "$home_before") <(listing "$HOME") | tr '\n' ' ')" \
    test "$(listing "$HOME")" = "$home_before"
  check "nothing new under TMPDIR: $(comm -13 <(echo "$tmp_before") <(listing "$TMPDIR") | tr '\n' ' ')" \
    test "$(listing "$TMPDIR")" = "$tmp_before"
fi

if [ $failures -ne 0 ]; then
  echo "$failures checks failed"
  echo "--- stderr:"; cat "$kv_tmp/stderr"
  exit 1
fi
echo "all checks passed"
