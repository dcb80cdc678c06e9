# Sourced, first thing and before the arguments are touched, by the tests that drive a real program on an X
# display of their own. The script then runs in a process group of its own, and everything it started, the
# group and what left it (a bus daemon that made a session of its own), ends with it.
#
#   xvfb_start [SCREEN]          Xvfb on a free display (it picks it), black, no key repeat, DISPLAY set; 1 when it
#                                could not start
#   session_bus                  a D-Bus session bus of this run's own, DBUS_SESSION_BUS_ADDRESS set, bus_pid
#   strays PID...                the processes this run started that are still there, but for these: "PID NAME"
#   private_home DIR             HOME and the XDG folders inside DIR (made, 0700)
#   start_openbox [LOG]          openbox, once it manages the screen; its process id in openbox_pid
#   start_fcitx5 LOG_DIR         fcitx5 with pinyin on, on a session bus of its own, QT_IM_MODULE set; 1 when it
#                                did not come up (after private_home: it is configured there)
#   stop PID...                  ends these processes and waits for them
#   on_exit COMMAND              run when the script ends, before its processes are ended (never trap EXIT)
#   wait_until SECONDS COMMAND...  runs COMMAND until it succeeds; 1 when it never did in time. Past the run's
#                                deadline (ctest's limit, KV_TEST_TIMEOUT, less the time to end) it ends the run, saying
#                                what it waited for
#   await_window PATTERN [SECONDS] [--framed]  the id of the first shown window whose name matches, or nothing
#   start_owner FILE COMMAND...  a clipboard owner of the tests, its output into FILE, its pid in owner_pid, once it
#                                says "owned"; 1 when it did not in 60 s
#   await_painted WINDOW [SECONDS]  until the window shows something other than black, the same twice running
#   in_time SECONDS COMMAND...   COMMAND under `timeout`, which the run's deadline shortens
#   wm_caught_up WINDOW          once the window manager has taken every event sent before; 1 when it did not answer
#   double_click_until SECONDS WINDOW DX DY COMMAND...  double clicks DX, DY from the corner of the window's client
#                                area (a negative DY: its title bar) until COMMAND holds once the window manager has
#                                taken the clicks; 1 when it never did in time
#   waited_for_cpu PID...        milliseconds the processes' threads have waited so far for a processor, which a
#                                busy machine adds to what they do
#   focused WINDOW               whether the window has the keyboard's focus
#   titled WINDOW TEXT           whether the window's name is TEXT
#   selection_is SELECTION TEXT  whether the clipboard or primary selection holds TEXT (trailing line ends aside)
#   set_selection SELECTION TEXT  another program's TEXT in the clipboard or primary selection, once it is there
#   shot NAME                    the screen into $shots/NAME.xwd
#   share_changed A B LEFT TOP RIGHT BOTTOM  share of the pixels of a screen rectangle that differ in two shots
#   kv_more_than A B             whether the decimal A is more than B (neither negative)
#   await_change SECONDS NAME BEFORE LEFT TOP RIGHT BOTTOM [MORE_THAN]  shots NAME until it differs from
#                                BEFORE in the rectangle by more than MORE_THAN (0); 1 when it never did

kv_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# ctest ends a run at its limit without a word: the waits end it first, with time left to say what they waited
# for and to clear up (a fifth of the limit, 30 s at least). Without a limit, they have none.
kv_deadline=""
if [ -n "${KV_TEST_TIMEOUT:-}" ]; then
  kv_limit=${KV_TEST_TIMEOUT%.*}
  kv_margin=$((kv_limit / 5 > 30 ? kv_limit / 5 : 30))
  kv_deadline=$((${EPOCHREALTIME/./} + (kv_limit - kv_margin) * 1000000))
fi

# Not a group's leader: run again as one, and pass an interruption on to the whole group.
if [ "$(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f3)" != "$$" ]; then
  set -m
  KV_TEST_WRAPPER=$$ "$0" "$@" &
  kv_group=$!
  # A command that never returns (xwininfo given no window waits for a click) no wait can end: the run is
  # ended halfway through the time its waits leave.
  if [ -n "$kv_deadline" ]; then
    (
      sleep $((kv_limit - kv_margin / 2))
      echo "FAILED: out of time; $kv_limit s are almost over, and the run is still busy with:" \
        "$(ps -o args= -p "$(pgrep -d, -g $kv_group)" | grep -vF "$0" | cut -c1-80 | head -8 | paste -sd ';')" >&2
      kill -TERM -- -$kv_group
    ) &
    kv_timer=$!
  fi
  set +m
  trap 'kill -TERM -- -$kv_group 2>/dev/null' INT TERM HUP
  wait $kv_group
  kv_status=$?
  while kill -0 $kv_group 2>/dev/null; do
    wait $kv_group
    kv_status=$?
  done
  [ -z "${kv_timer:-}" ] || kill -- -$kv_timer 2>/dev/null
  exit $kv_status
fi

# Inherited by every process started from here on, whichever group or session it moves to.
export KV_TEST_RUN="$$.${EPOCHREALTIME/./}"
kv_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kv-test.XXXXXX")
shots=$kv_tmp
kv_on_exit=()

on_exit() { kv_on_exit+=("$1"); }

# The processes that carry this run's mark, this shell aside.
kv_marked() {
  local f pid entries
  for f in /proc/[0-9]*/environ; do
    pid=${f#/proc/}
    pid=${pid%/environ}
    [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] && continue
    mapfile -d '' -t entries 2>/dev/null <"$f" || continue
    [[ " ${entries[*]} " == *" KV_TEST_RUN=$KV_TEST_RUN "* ]] && echo "$pid"
  done
}

strays() {
  local pid kept name
  for pid in $(kv_marked); do
    for kept in "$@"; do [ "$pid" = "$kept" ] && continue 2; done
    read -r name 2>/dev/null <"/proc/$pid/comm" && echo "$pid $name"
  done
}

kv_end() {
  local status=$? command left
  trap - EXIT
  KV_TEST_WRAPPER="" kv_deadline=""
  for command in "${kv_on_exit[@]}"; do eval "$command"; done
  trap '' TERM
  kill -TERM -- -$$ 2>/dev/null
  left=$(kv_marked)
  [ -n "$left" ] && kill -TERM $left 2>/dev/null
  wait_until 10 eval '[ -z "$(kv_marked)" ]' || kill -KILL $(kv_marked) 2>/dev/null
  wait 2>/dev/null
  rm -rf "$kv_tmp"
  exit $status
}
trap kv_end EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

wait_until() {
  local end=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  until "$@"; do
    if [ -n "$kv_deadline" ] && [ "${EPOCHREALTIME/./}" -ge "$kv_deadline" ]; then
      echo "FAILED: out of time; ${KV_TEST_TIMEOUT%.*} s are almost over, and the run still waits for: $*" >&2
      exit 1
    fi
    [ "${EPOCHREALTIME/./}" -lt $end ] || return 1
    # Run again as a group's leader, and what ran it killed outright (a test's time out): end too.
    [ -z "${KV_TEST_WRAPPER:-}" ] || kill -0 "$KV_TEST_WRAPPER" 2>/dev/null || exit 137
    sleep 0.1
  done
}

in_time() {
  local seconds=$1 left
  if [ -n "$kv_deadline" ]; then
    left=$(((kv_deadline - ${EPOCHREALTIME/./}) / 1000000))
    if [ $left -le 0 ]; then
      echo "FAILED: out of time; ${KV_TEST_TIMEOUT%.*} s are almost over, and the run still has to run: ${*:2}" >&2
      exit 1
    fi
    [ $left -lt "$seconds" ] && seconds=$left
  fi
  timeout "$seconds" "${@:2}"
}

xvfb_start() {
  local n=""
  rm -f "$kv_tmp/display"
  # Black, so that a window not yet drawn into is told from one drawn. No key repeats: on a busy machine xdotool
  # may hold a key down for longer than the repeat's delay.
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -br -r -noreset -nolisten tcp 3>"$kv_tmp/display" \
    >"$kv_tmp/xvfb.log" 2>&1 &
  kv_xvfb_pid=$!
  # The display's number and a line end once it takes clients.
  kv_display_told() { [ "$(wc -l <"$kv_tmp/display")" -ge 1 ] || ! kill -0 $kv_xvfb_pid 2>/dev/null; }
  wait_until 30 kv_display_told
  n=$(head -1 "$kv_tmp/display")
  if [ -z "$n" ] || ! kill -0 $kv_xvfb_pid 2>/dev/null; then
    cat "$kv_tmp/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$n"
  unset XAUTHORITY
  wait_until 30 xprop -root -len 0 >/dev/null 2>&1
}

session_bus() {
  rm -f "$kv_tmp/bus"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$kv_tmp/bus" >"$kv_tmp/bus.log" 2>&1 &
  bus_pid=$!
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$kv_tmp/bus"
  wait_until 30 test -S "$kv_tmp/bus"
}

private_home() {
  export HOME=$1 XDG_CONFIG_HOME=$1/.config XDG_DATA_HOME=$1/.local/share XDG_CACHE_HOME=$1/.cache
  export XDG_STATE_HOME=$1/.local/state XDG_RUNTIME_DIR=$kv_tmp/runtime
  unset XDG_CONFIG_DIRS XDG_DATA_DIRS
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

kv_managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_openbox() {
  # One that ran before may have left its mark on the root window.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
  openbox --sm-disable >"${1:-$kv_tmp/openbox.log}" 2>&1 &
  openbox_pid=$!
  wait_until 30 kv_managed
}

# Pinyin beside the US keyboard, on from the start; Ctrl+Space switches between them.
start_fcitx5() {
  # The bus lives as long as the process it runs; both carry this run's mark, so they end with it.
  dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.part" && mv "$1.part" "$1" && exec sleep 100000' \
    sh "$kv_tmp/bus" >"$1/bus.log" 2>&1 &
  wait_until 30 test -s "$kv_tmp/bus" || return 1
  DBUS_SESSION_BUS_ADDRESS=$(cat "$kv_tmp/bus")
  export DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$XDG_CONFIG_HOME/fcitx5"
  cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
EOF
  cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'EOF'
[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ActiveByDefault=True
ShareInputState=No
EOF
  fcitx5 --disable=all --enable=xcb,dbus,dbusfrontend,classicui,keyboard,pinyin,punctuation >"$1/fcitx5.log" 2>&1 &
  kv_fcitx_up() { [ -n "$(fcitx5-remote -a 2>/dev/null)" ]; }
  wait_until 60 kv_fcitx_up || return 1

  export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
}

stop() {
  kill "$@" 2>/dev/null
  local pid
  for pid in "$@"; do
    wait_until 30 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  return 0
}

kv_framed() { [ -n "$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep =)" ]; }
kv_shown() {
  local w
  for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    [ -z "$2" ] || kv_framed "$w" || continue
    kv_window=$w
    return 0
  done
  return 1
}
await_window() {
  kv_window=""
  wait_until "${2:-30}" kv_shown "$1" "${3:-}"
  echo "$kv_window"
}

start_owner() {
  local out=$1
  shift
  # Emptied first: the new owner may open FILE only once the wait has begun, which would read the last one's words.
  : >"$out"
  "$@" >"$out" &
  owner_pid=$!
  wait_until 60 grep -q owned "$out"
}

kv_steady() {
  xwd -id "$1" -silent >"$kv_tmp/steady_next.xwd" 2>/dev/null || return 1
  [ -e "$kv_tmp/steady.xwd" ] &&
    kv_python -S "$kv_lib_dir/xwd.py" steady "$kv_tmp/steady.xwd" "$kv_tmp/steady_next.xwd" && return 0
  mv "$kv_tmp/steady_next.xwd" "$kv_tmp/steady.xwd"
  return 1
}
await_painted() {
  rm -f "$kv_tmp/steady.xwd"
  wait_until "${2:-30}" kv_steady "$1"
}

# A state that shows nowhere, asked for and taken back: the window manager answers in the order asked.
kv_skips_pager() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_PAGER; }
wm_caught_up() {
  kv_python "$kv_lib_dir/net_wm_state.py" "$1" add _NET_WM_STATE_SKIP_PAGER && wait_until 30 kv_skips_pager "$1" &&
    kv_python "$kv_lib_dir/net_wm_state.py" "$1" remove _NET_WM_STATE_SKIP_PAGER &&
    wait_until 30 eval "! kv_skips_pager $1"
}

# A double click the window manager took as two clicks (a busy machine may part them by more than its double
# click time) is made again; one it takes late must not be, as a second would undo the first.
kv_double_clicked() {
  local X Y
  [ -n "$1" ] || return 1  # xwininfo would wait for a click on a window
  eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: */X=/p; s/^ *Absolute upper-left Y: */Y=/p')"
  xdotool mousemove $((X + $2)) $((Y + $3)) click --repeat 2 --delay 100 1
  wm_caught_up "$1" && "${@:4}"
}
double_click_until() {
  local seconds=$1
  shift
  "${@:4}" || wait_until "$seconds" kv_double_clicked "$@"
}

waited_for_cpu() {
  local pid f on_cpu waited slices sum=0
  for pid in "$@"; do
    for f in /proc/"$pid"/task/*/schedstat; do
      read -r on_cpu waited slices 2>/dev/null <"$f" && sum=$((sum + waited))
    done
  done
  echo $((sum / 1000000))
}

focused() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$(($1))" ]; }

titled() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }

selection_is() { [ "$(timeout 5 xclip -o -selection "$1" 2>/dev/null)" = "$(printf '%s' "$2")" ]; }
# xclip takes the selection only after it has gone to the background.
set_selection() {
  printf '%s' "$2" | xclip -selection "$1"
  wait_until 30 selection_is "$1" "$2"
}

# The system's Python where there is one: a version manager's shim before it costs a second a call.
kv_python() { if [ -x /usr/bin/python3 ]; then /usr/bin/python3 "$@"; else command python3 "$@"; fi; }

# The screen as the X server hands it over. Xvfb hands a window of ours that lies wholly inside another over as
# black even once drawn (its frame buffer, with -fbdir, shows it drawn): what a drop-down list or a message box
# over the main window shows is read from that window itself (xwd -id), not from a shot.
shot() { xwd -root -silent >"$shots/$1.xwd"; }

# Kept until either shot is taken again: a check asks again what the wait before it found. Without site (-S),
# Python starts in two thirds of the time; xwd.py needs nothing of it.
share_changed() {
  local known="$kv_tmp/changed.$1.$2.$3.$4.$5.$6" share
  if [ "$known" -nt "$shots/$1.xwd" ] && [ "$known" -nt "$shots/$2.xwd" ] && read -r share <"$known"; then
    echo "$share"
    return
  fi
  share=$(kv_python -S "$kv_lib_dir/xwd.py" changed "$shots/$1.xwd" "$shots/$2.xwd" "${@:3:4}") || return 1
  echo "$share" >"$known"
  echo "$share"
}

# In the shell: a process for each of the many comparisons costs seconds on a busy machine.
kv_more_than() {
  local a=$1 b=$2
  [[ $a =~ ^[0-9]*(\.[0-9]*)?$ && $b =~ ^[0-9]*(\.[0-9]*)?$ ]] || return 1
  [[ $a == *.* ]] || a+=.
  [[ $b == *.* ]] || b+=.
  local a_part=${a#*.} b_part=${b#*.}
  while [ ${#a_part} -lt ${#b_part} ]; do a_part+=0; done
  while [ ${#b_part} -lt ${#a_part} ]; do b_part+=0; done
  [ $((10#0${a%%.*}$a_part)) -gt $((10#0${b%%.*}$b_part)) ]
}
kv_differs() { shot "$1" && kv_more_than "$(share_changed "$2" "$1" "${@:3:4}")" "${7:-0}"; }
await_change() { wait_until "$1" kv_differs "${@:2}"; }
