#!/bin/bash
# Programs that hand the clipboard and the primary selection over in their own way, pasted with Ctrl+V
# and the middle button through the program's clipboard service:
# - one that sends 1 MiB in pieces over about 7 s, never 5 s silent, is read whole;
# - one that stops midway, or has more than 64 MiB in pieces, told or untold, pastes nothing: Ctrl+V
#   says why, the middle button says nothing, the next paste asks it again, and once another program
#   takes the clipboard its text comes at once; 64 MiB exactly is pasted whole; the same with a bound
#   of 8 MiB and a text in one property, which the X server is too slow to build past 64 MiB in 5 s;
# - TEXT handed over as COMPOUND_TEXT, STRING or UTF8_STRING comes out as the owner meant it.
# With "hostile", programs that change what they hand over while it is read, or are busy:
# - one that rewrites its list of formats in another format again and again: the program survives
#   three pastes of each kind, and each pastes the text or nothing, saying why when it is cut short;
# - one that appends to the text it handed over, past the bound: a paste takes what it found at its
#   first look, or nothing, never more than the bound;
# - pieces of which one is of another type: nothing pasted, Ctrl+V says why;
# - each property the program reads is deleted once read, the list of formats before the next request;
# - one busy at the first request: that paste says it did not answer, the next does at once, one 30 s
#   later asks it again and takes its text.
#   xvfb_paced_clipboard.sh PASTE_PROBE PACED_OWNER [hostile]
source "$(dirname "$0")/xvfb_lib.sh"
probe=$1 owner=$2 cases=${3:-paced}
command -v Xvfb >/dev/null && command -v xclip >/dev/null || exit 77
xvfb_start || exit 77

midway='粘贴失败：剪贴板的内容没有传送完，没有粘贴。'
too_long='粘贴失败：剪贴板的内容超过 64 MB，没有粘贴。'
no_answer='粘贴失败：提供剪贴板内容的程序没有应答。'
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
  start_owner "$kv_tmp/owner.out" "$owner" "$@" || { echo "the $1 owner did not take the selections" >&2; exit 1; }
  eval "$(sed -n '/^owned /{s/^owned /OWNED_/; s/ / OWNED_/p}' "$kv_tmp/owner.out")"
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

# The short text the hostile owners hand over when they do.
short='Q235 钢材'

hostile() {
  local way n
  own flip
  for way in ctrl-v ctrl-v ctrl-v middle middle middle; do
    paste $way
    check "the text, nothing, or nothing and '$midway' said" eval \
      '[ "$TEXT" = "$short" ] && [ -z "$SAID" ] || nothing "" || { [ $way = ctrl-v ] && nothing "$midway"; }'
  done
  then_xclip 56

  own append
  paste ctrl-v
  # Its 32 MiB may take the X server of a busy machine more than the 5 s an answer is waited for.
  local late="or, that late, '$no_answer'"
  check "32 MiB, or more that it found at its first look up to 64 MiB, or nothing and '$too_long' said ($late)" eval \
    'whole || { grep -qx "prefix $BYTES $SUM" "$kv_tmp/owner.out" && [ -z "$SAID" ]; } || nothing "$too_long" ||
     { nothing "$no_answer" && [ "$MS" -ge $silence ]; }'

  own types
  for way in ctrl-v middle; do
    paste $way
    check "nothing pasted, '$midway' said at Ctrl+V" nothing "$([ $way = ctrl-v ] && echo "$midway")"
  done

  own tidy
  paste ctrl-v
  check "the text" eval '[ "$TEXT" = "$short" ] && [ -z "$SAID" ]'
  check "the formats deleted before the text was asked for" wait_until 10 grep -qx "TARGETS deleted" "$kv_tmp/owner.out"
  check "the text deleted once read" wait_until 10 grep -qx "text deleted" "$kv_tmp/owner.out"

  own busy
  paste ctrl-v
  check "nothing pasted, '$no_answer' said after one silence" eval 'nothing "$no_answer" && within $silence $one_wait'
  local failed_at
  failed_at=${EPOCHREALTIME/./}
  paste ctrl-v
  check "nothing pasted, '$no_answer' said at once" eval 'nothing "$no_answer" && within 0 $no_wait'
  # Remembered for 30 s: asked again after them.
  while [ $((${EPOCHREALTIME/./} - failed_at)) -lt 31000000 ]; do sleep 0.2; done
  paste ctrl-v
  check "its text, at once" eval '[ "$TEXT" = "$short" ] && [ -z "$SAID" ] && within 0 $no_wait'
}

start_probe
if [ "$cases" = hostile ]; then
  hostile
  exec {probe_io[1]}>&-
  wait "$probe_pid" || { echo "the probe failed" >&2; exit 1; }
  exit $failed
fi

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
check "nothing pasted, the bound said" nothing "${too_long/64/8}"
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
