#!/bin/bash
# The real program under openbox on a session bus that will not do. Exit 77 means skipped.
#   deaf: the bus takes the connection and never answers. The window still comes within 5 s, stderr says
#         the program runs without a bus, and it closes cleanly.
#   none: no bus at all, where D-Bus would start one of its own (dbus-x11's autolaunch). None is started:
#         nothing of dbus-launch or dbus-daemon outlives the program, nothing new under HOME or TMPDIR.
# And on a bus that will do, which the program must not give up:
#   tcp:  a real dbus-daemon on tcp, which turns EXTERNAL down and takes cookies. The window comes within
#         5 s, nothing is said of the bus, and the program is on it.
#   deaf-tcp-first: a tcp entry that takes the connection and never answers, before a real bus on a unix
#         socket. The window comes within 5 s, one line says the tcp entry is left out, and the program
#         is on the unix bus.
# Usage: xvfb_session_bus.sh PATH/TO/kelvorin deaf|none|tcp|deaf-tcp-first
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
case "$mode" in tcp | deaf-tcp-first)
  for tool in dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done ;;
esac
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
  tcp)
    cat >"$kv_tmp/tcp.conf" <<'XML'
<busconfig>
  <type>session</type>
  <listen>tcp:host=127.0.0.1,port=0</listen>
  <auth>DBUS_COOKIE_SHA1</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
XML
    dbus-daemon --config-file="$kv_tmp/tcp.conf" --nofork --nopidfile --print-address=3 3>"$kv_tmp/tcp_address" \
      2>"$kv_tmp/bus.log" &
    wait_until 30 test -s "$kv_tmp/tcp_address" || { echo "FAILED: the bus on tcp did not start"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$kv_tmp/tcp_address")
    bus=$DBUS_SESSION_BUS_ADDRESS
    ;;
  deaf-tcp-first)
    # Takes every connection on a port of its own and keeps it, reading nothing.
    kv_python - "$kv_tmp/deaf_port" <<'PY' &
import os, socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
with open(sys.argv[1] + ".new", "w") as f:
    f.write(str(s.getsockname()[1]))
os.rename(sys.argv[1] + ".new", sys.argv[1])
held = []
while True:
    held.append(s.accept()[0])
PY
    wait_until 30 test -s "$kv_tmp/deaf_port" || { echo "FAILED: the deaf entry did not start"; exit 1; }
    session_bus || { echo "FAILED: the session bus did not start"; exit 1; }
    bus=$DBUS_SESSION_BUS_ADDRESS
    deaf="tcp:host=127.0.0.1,port=$(cat "$kv_tmp/deaf_port")"
    export DBUS_SESSION_BUS_ADDRESS="$deaf;$bus"
    ;;
  *) echo "usage: $0 PROGRAM deaf|none|tcp|deaf-tcp-first"; exit 2 ;;
esac
# The unique names on the bus, as counted by a client of its own.
unique_names() {
  dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -c 'string ":'
}
[ -n "${bus:-}" ] && names_before=$(unique_names)
listing() { (cd "$1" && find . | sort); }
home_before=$(listing "$HOME")
tmp_before=$(listing "$TMPDIR")

# Within 5 s of its own: the time it, the X server and the window manager waited for a processor is what a busy
# machine adds, and is left out.
start=${EPOCHREALTIME/./} waited=$(waited_for_cpu "$kv_xvfb_pid" "$openbox_pid")
"$program" >"$kv_tmp/stdout" 2>"$kv_tmp/stderr" &
pid=$!
window=$(await_window '^Tarnivo-Kelvorin' 60)
took=$(((${EPOCHREALTIME/./} - start) / 1000))
took=$((took - ($(waited_for_cpu $pid "$kv_xvfb_pid" "$openbox_pid") - waited)))
check "the main window is mapped within 5 s ($took ms, the waits for a processor left out)" test -n "$window" -a "$took" -le 5000
if [ -n "${bus:-}" ]; then
  on_bus() { [ "$(unique_names)" -gt "$names_before" ]; }
  check "the program is on the bus ($names_before unique names before)" wait_until 30 on_bus
fi
case "$mode" in
  deaf)
    said=$(grep -c 'session bus' "$kv_tmp/stderr")
    check "stderr says in one line that the program runs without the session bus" test "$said" = 1
    ;;
  tcp)
    check "stderr says nothing of the bus: $(grep -i bus "$kv_tmp/stderr")" eval '! grep -qi bus "$kv_tmp/stderr"'
    ;;
  deaf-tcp-first)
    said=$(grep -c 'session bus' "$kv_tmp/stderr")
    check "stderr says in one line that the deaf entry is left out" test "$said" = 1
    check "the line names the deaf entry and the bus gone on with" \
      grep -qF "at $deaf did not answer within a second and is left out; going on with $bus" "$kv_tmp/stderr"
    ;;
esac
[ -n "$window" ] || { echo "FAILED: no window in 60 s"; cat "$kv_tmp/stderr"; exit 1; }
await_painted "$window" 60
kv_python "$here/close_window.py" "$window"
wait_until 60 eval '! kill -0 $pid 2>/dev/null' || kill $pid
wait $pid
status=$?
check "closing the main window ends the program cleanly" test "$status" = 0

if [ "$mode" = none ]; then
  wait_until 30 eval '[ -z "$(strays "$kv_xvfb_pid" "$openbox_pid" "$BASHPID")" ]'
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
