#!/bin/bash
# Programs that hand the clipboard and the primary selection over in their own way, pasted with Ctrl+V
# and the middle button through the program's clipboard service:
# - one that sends 1 MiB in pieces over about 7 s, never 5 s silent, is read whole;
# - one that stops midway, or has more than 64 MiB in pieces, told or untold, pastes nothing: Ctrl+V
#   says why, the middle button says nothing, the next paste asks it again, and once another program
#   takes the clipboard its text comes at once; 64 MiB exactly is pasted whole; the same with a bound
#   of 8 MiB and a text in one property, which the X server is too slow to build past 64 MiB in 5 s;
# - TEXT handed over as COMPOUND_TEXT, STRING or UTF8_STRING comes out as the owner meant it.
#   xvfb_paced_clipboard.sh PASTE_PROBE PACED_OWNER
source "$(dirname "$0")/xvfb_lib.sh"
probe=$1 owner=$2
command -v Xvfb >/dev/null && command -v xclip >/dev/null || exit 77
xvfb_start || exit 77

midway='粘贴失败：剪贴板的内容没有传送完，没有粘贴。'
too_long='粘贴失败：剪贴板的内容超过 64 MB，没有粘贴。'
# Milliseconds: a wait for a silent owner is 5 s, with room for a loaded machine; no wait at all.
silence=5000 one_wait=7500 no_wait=1000
failed=0

# start_probe [MOST]: the probe, with that bound, in place of the one before.
start_probe() {
  if [ -n "${probe_pid:-}" ]; then
    exec {probe_io[1]}>&-
    wait "$probe_pid" || { echo "the probe failed" >&2; exit 1; }
  fi
  coproc probe_io { QT_QPA_PLATFORM=xcb exec "$probe" "$@"; }
  probe_pid=$probe_io_PID
  read -r -t 60 ready <&"${probe_io[0]}" && [ "$ready" = ready ] || { echo "the probe did not start" >&2; exit 1; }
}

# paste ctrl-v|middle: MS, TEXT, BYTES, SUM and SAID set.
paste() {
  local answer
  echo "$1" >&"${probe_io[1]}"
  read -r -t 200 answer <&"${probe_io[0]}" || { echo "the probe did not answer" >&2; exit 1; }
  eval "$answer"
  echo "  $1: $MS ms, $BYTES bytes ('$TEXT'), said '$SAID'"
}
# check WHAT TEST...: the test holds, else WHAT is told and the run fails.
check() {
  local what=$1
  shift
  "$@" && return
  echo "  wanted: $what" >&2
  failed=1
}
# own MODE: the owner of both selections, in owner_pid; what it holds in OWNED_BYTES and OWNED_SUM.
own() {
  [ -z "${owner_pid:-}" ] || stop "$owner_pid"
  echo "$* owner"
  "$owner" "$@" >"$kv_tmp/owner.out" &
  owner_pid=$!
  wait_until 60 grep -q owned "$kv_tmp/owner.out" || { echo "the $1 owner did not take the selections" >&2; exit 1; }
  eval "$(sed -n 's/^owned /OWNED_/; s/ / OWNED_/p' "$kv_tmp/owner.out")"
}
whole() { [ "$BYTES" = "$OWNED_BYTES" ] && [ "$SUM" = "$OWNED_SUM" ] && [ -z "$SAID" ]; }
nothing() { [ "$BYTES" = 0 ] && [ "$SAID" = "$1" ]; }
within() { [ "$MS" -ge "$1" ] && [ "$MS" -le "$2" ]; }
# After an owner that failed: another program's text comes at once.
then_xclip() {
  local want=$1
  set_selection clipboard "$want" || exit 1
  paste ctrl-v
  check "xclip's text at once" eval '[ "$TEXT" = "$want" ] && [ -z "$SAID" ] && within 0 $no_wait'
}

start_probe
own slow
paste ctrl-v
check "the whole MiB, read for longer than one silence" eval 'whole && within 6000 200000'

own midway
for way in ctrl-v middle ctrl-v; do
  paste $way
  said=$([ $way = ctrl-v ] && echo "$midway")
  check "nothing pasted, '$said' said, after one silence: asked again" eval 'nothing "$said" && within $silence $one_wait'
done
then_xclip 12

n=0
for mode in over over-told; do
  own $mode
  paste ctrl-v
  check "nothing pasted, '$too_long' said" nothing "$too_long"
  # A told size past the bound: no piece is asked for.
  [ $mode = over-told ] && check "given up at once" within 0 $no_wait
  paste middle
  check "nothing pasted or said" nothing ""
  then_xclip $((n += 1))
done

own bound
paste ctrl-v
check "64 MiB whole" whole

start_probe $((8 << 20))
own plain $((8 << 20))
paste ctrl-v
check "8 MiB whole" whole
own plain $((8 << 20 | 1))
paste ctrl-v
check "nothing pasted, '$too_long' said" nothing "$too_long"
then_xclip 3
start_probe

for case in "compound|Q235 钢材 é" "string|25°C ±0.5 ×2 café" "utf8|Q235 钢材"; do
  own "${case%%|*}"
  for way in ctrl-v middle; do
    paste $way
    check "'${case#*|}'" eval '[ "$TEXT" = "${case#*|}" ] && [ -z "$SAID" ]'
  done
done

exec {probe_io[1]}>&-
wait "$probe_pid" || { echo "the probe failed" >&2; exit 1; }
exit $failed
