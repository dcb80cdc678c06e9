#!/bin/bash
# The real program under openbox on a session bus that will not do. Exit 77 means skipped.
#   deaf: the bus takes the connection and never answers. The window still comes within 5 s, stderr says
#         the program runs without a bus, and it closes cleanly.
#   none: no bus at all, where D-Bus would start one of its own (dbus-x11's autolaunch). None is started:
#         nothing of dbus-launch or dbus-daemon outlives the program, nothing new under HOME or TMPDIR.
#   deaf-export: as deaf, with a desktop's accessibility bus as deaf. The spreadsheet program that
#         导出EXCEL opens (a stand-in on PATH) gets the bus, the accessibility bus and its switch as given;
#         the purlin-quantity program, given them too, still paints its window and answers a key.
# And on a bus that will do, which the program must not give up:
#   tcp:  a real dbus-daemon on tcp, which turns EXTERNAL down and takes cookies. The window comes within
#         5 s, nothing is said of the bus, and the program is on it.
#   deaf-tcp-first: a tcp entry that takes the connection and never answers, before a real bus on a unix
#         socket. The window comes within 5 s, one line says the tcp entry is left out, and the program
#         is on the unix bus.
#   deaf-nonce-first: the same with a nonce-tcp entry, which libdbus sends its nonce to before it waits.
#   deaf-100-first: a hundred deaf entries before a real bus: the window comes within 3 s, and the
#         program is on the bus.
# Usage: xvfb_session_bus.sh PATH/TO/kelvorin MODE [PATH/TO/kv_layout_probe PATH/TO/kv_purlin (deaf-export)]
. "$(cd "$(dirname "$0")" && pwd)/xvfb_lib.sh"
set -u
program=$1
mode=$2
probe=${3:-}
purlin=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ "$mode" = none ] && ! command -v dbus-launch >/dev/null && skip "dbus-x11 is not installed"
[ "$mode" = deaf-export ] && { [ -x "$probe" ] && [ -x "$purlin" ] || skip "no layout probe or purlin program given"; }
case "$mode" in tcp | deaf-tcp-first | deaf-nonce-first | deaf-100-first)
  for tool in dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done ;;
esac
if [ "$mode" = deaf-export ]; then
  eval "$(QT_QPA_PLATFORM=offscreen "$probe" 2>/dev/null)" || { echo "FAILED: the layout probe did not run"; exit 1; }
fi
xvfb_start || skip "Xvfb could not start"
private_home "$kv_tmp/home"
export TMPDIR=$kv_tmp/tmp
mkdir -p "$TMPDIR"
start_openbox || { echo "FAILED: openbox did not start"; exit 1; }

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# A bus that takes every connection and keeps it, reading nothing: a client waits for its word forever.
# deaf_bus unix: at $kv_tmp/deaf; deaf_bus tcp: on a port of its own, in deaf_port.
deaf_bus() {
  kv_python - "$1" "$kv_tmp/deaf" <<'PY' &
import os, socket, sys
if sys.argv[1] == "unix":
    s = socket.socket(socket.AF_UNIX)
    s.bind(sys.argv[2])
else:
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
s.listen(128)
if sys.argv[1] != "unix":
    with open(sys.argv[2] + "_port.new", "w") as f:
        f.write(str(s.getsockname()[1]))
    os.rename(sys.argv[2] + "_port.new", sys.argv[2] + "_port")
held = []
while True:
    held.append(s.accept()[0])
PY
  if [ "$1" = unix ]; then
    wait_until 30 test -S "$kv_tmp/deaf"
  else
    wait_until 30 test -s "$kv_tmp/deaf_port" && deaf_port=$(cat "$kv_tmp/deaf_port")
  fi
}

case "$mode" in
  deaf | deaf-export)
    deaf_bus unix || { echo "FAILED: the deaf bus did not start"; exit 1; }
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
  deaf-tcp-first | deaf-nonce-first | deaf-100-first)
    if [ "$mode" = deaf-100-first ]; then
      deaf_bus unix || { echo "FAILED: the deaf entries did not start"; exit 1; }
      deaf=$(printf "unix:path=$kv_tmp/deaf;%.0s" $(seq 100))
      deaf=${deaf%;}
    else
      deaf_bus tcp || { echo "FAILED: the deaf entry did not start"; exit 1; }
      deaf="tcp:host=127.0.0.1,port=$deaf_port"
      if [ "$mode" = deaf-nonce-first ]; then
        printf 0123456789abcdef >"$kv_tmp/nonce"
        deaf="nonce-$deaf,noncefile=$kv_tmp/nonce"
      fi
    fi
    session_bus || { echo "FAILED: the session bus did not start"; exit 1; }
    bus=$DBUS_SESSION_BUS_ADDRESS
    export DBUS_SESSION_BUS_ADDRESS="$deaf;$bus"
    ;;
  *)
    echo "usage: $0 PROGRAM deaf|none|deaf-export|tcp|deaf-tcp-first|deaf-nonce-first|deaf-100-first [PROBE]"
    exit 2
    ;;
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

# For 导出EXCEL, a stand-in spreadsheet program, found once the desktop names none: it notes the environment
# it got. Elsewhere the desktop's own xdg-mime, which the start asks: without a bus it must start none.
path=$PATH
if [ "$mode" = deaf-export ]; then
  mkdir -p "$kv_tmp/bin"
  printf '#!/bin/sh\nenv >"$0.env.new" && mv "$0.env.new" "$0.env"\n' >"$kv_tmp/bin/localc"
  printf '#!/bin/sh\nexit 0\n' >"$kv_tmp/bin/xdg-mime"
  chmod +x "$kv_tmp/bin/localc" "$kv_tmp/bin/xdg-mime"
  path=$kv_tmp/bin:$PATH
fi

# Within 5 s of its own (3 s past a hundred deaf entries): the time it, the X server and the window manager
# waited for a processor is what a busy machine adds, and is left out.
patience=5
[ "$mode" = deaf-100-first ] && patience=3
start=${EPOCHREALTIME/./} waited=$(waited_for_cpu "$kv_xvfb_pid" "$openbox_pid")
env PATH="$path" "$program" >"$kv_tmp/stdout" 2>"$kv_tmp/stderr" &
pid=$!
window=$(await_window '^Tarnivo-Kelvorin' 60)
took=$(((${EPOCHREALTIME/./} - start) / 1000))
took=$((took - ($(waited_for_cpu $pid "$kv_xvfb_pid" "$openbox_pid") - waited)))
check "the main window is mapped within $patience s ($took ms, the waits for a processor left out)" \
  test -n "$window" -a "$took" -le $((patience * 1000))
if [ -n "${bus:-}" ]; then
  on_bus() { [ "$(unique_names)" -gt "$names_before" ]; }
  check "the program is on the bus ($names_before unique names before)" wait_until 30 on_bus
fi
case "$mode" in
  deaf | deaf-export)
    said=$(grep -c 'session bus' "$kv_tmp/stderr")
    check "stderr says in one line that the program runs without the session bus" test "$said" = 1
    ;;
  tcp)
    check "stderr says nothing of the bus: $(grep -i bus "$kv_tmp/stderr")" eval '! grep -qi bus "$kv_tmp/stderr"'
    ;;
  deaf-tcp-first | deaf-nonce-first)
    said=$(grep -c 'session bus' "$kv_tmp/stderr")
    check "stderr says in one line that the deaf entry is left out" test "$said" = 1
    check "the line names the deaf entry and the bus gone on with" \
      grep -qF "at $deaf did not answer within a second and is left out; going on with $bus" "$kv_tmp/stderr"
    ;;
  deaf-100-first)
    said=$(grep -c 'session bus' "$kv_tmp/stderr")
    check "stderr says in one line that the deaf entries are left out" test "$said" = 1
    check "the line ends with the bus gone on with" grep -qF "; going on with $bus" "$kv_tmp/stderr"
    ;;
esac
[ -n "$window" ] || { echo "FAILED: no window in 60 s"; cat "$kv_tmp/stderr"; exit 1; }
await_painted "$window" 60

if [ "$mode" = deaf-export ]; then
  click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
  wide() { [ "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')" -gt 800 ]; }
  click_at "$PANEL_TOGGLE_X" "$PANEL_TOGGLE_Y"
  check "the side panel opens" wait_until 30 wide
  click_at "$EXPORT_BUTTON_X" "$EXPORT_BUTTON_Y"
  check "导出EXCEL starts the spreadsheet program" wait_until 30 test -s "$kv_tmp/bin/localc.env"
  for given in "DBUS_SESSION_BUS_ADDRESS=unix:path=$kv_tmp/deaf" "AT_SPI_BUS_ADDRESS=unix:path=$kv_tmp/deaf" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; do
    check "the spreadsheet program gets ${given%%=*} as given: $(grep "^${given%%=*}=" "$kv_tmp/bin/localc.env")" \
      grep -qxF "$given" "$kv_tmp/bin/localc.env"
  done
  # Our own purlin program looks at the bus as the toolkit does: a deaf one would hold its window unpainted.
  "$purlin" 2>"$kv_tmp/purlin.stderr" &
  purlin_pid=$!
  tool=$(await_window '^檩条用量计算$' 60 --framed)
  check "the purlin program's window is mapped" test -n "$tool"
  if [ -n "$tool" ]; then
    check "... and painted" await_painted "$tool" 30
    xdotool mousemove --window "$tool" 200 30 click 1 sleep 0.3 type 12
    typed() { xwd -id "$tool" -silent >"$kv_tmp/typed.xwd" && ! cmp -s "$kv_tmp/typed.xwd" "$kv_tmp/steady.xwd"; }
    check "... and answers a click and a key" wait_until 30 typed
  fi
  check "its stderr says in one line that it runs without the session bus" \
    test "$(grep -c 'session bus' "$kv_tmp/purlin.stderr")" = 1
  stop $purlin_pid
fi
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
