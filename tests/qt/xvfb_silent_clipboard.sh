#!/bin/bash
# A program holds the clipboard and the primary selection and never hands over their text, answering
# nothing or only the list of its formats: the first Ctrl+V and the first middle click each wait for
# it once, at most 5 s, and paste nothing; the next ones do not wait. Each Ctrl+V says the owner did
# not answer; the middle click says nothing. Once another program takes both selections, a paste takes
# its text at once, and so does one of what the program itself selected.
#   xvfb_silent_clipboard.sh PASTE_PROBE SILENT_OWNER
source "$(dirname "$0")/xvfb_lib.sh"
probe=$1 owner=$2
command -v Xvfb >/dev/null || exit 77
xvfb_start || exit 77

# Milliseconds: one wait is 5 s, with room for a loaded machine; two would be 10 s.
one_wait=6500 no_wait=1000
failed=0

# paste ctrl-v|middle|select: the probe pastes, or selects what its box holds; MS and TEXT set.
paste() {
  local answer
  echo "$1" >&"${probe_io[1]}"
  read -r -t 60 answer <&"${probe_io[0]}" || { echo "the probe did not answer" >&2; exit 1; }
  eval "$answer"
}
# expect WHAT LEAST MOST TEXT [SAID]: the last paste took LEAST to MOST ms, pasted TEXT and said SAID.
expect() {
  echo "$1: $MS ms, pasted '$TEXT', said '$SAID'"
  [ "$MS" -ge "$2" ] && [ "$MS" -le "$3" ] && [ "$TEXT" = "$4" ] && [ "$SAID" = "${5:-}" ] && return
  echo "  wanted $2 to $3 ms, '$4' and '${5:-}' said" >&2
  failed=1
}
no_answer='粘贴失败：提供剪贴板内容的程序没有应答。'

for mode in silent targets; do
  start_owner "$kv_tmp/$mode.out" "$owner" $([ $mode = targets ] && echo targets) ||
    { echo "the $mode owner did not take the clipboard" >&2; exit 1; }
  coproc probe_io { QT_QPA_PLATFORM=xcb exec "$probe"; }
  probe_pid=$probe_io_PID
  read -r -t 60 ready <&"${probe_io[0]}" && [ "$ready" = ready ] || { echo "the probe did not start" >&2; exit 1; }
  for way in ctrl-v middle; do
    said=$([ $way = ctrl-v ] && echo "$no_answer")
    paste $way
    expect "$mode owner, first $way" $no_wait $one_wait "" "$said"
    paste $way
    expect "$mode owner, second $way" 0 $no_wait "" "$said"
  done
  set_selection clipboard 12 && set_selection primary 34 || exit 1
  paste ctrl-v
  expect "after xclip took the clipboard, ctrl-v" 0 $no_wait 12
  paste middle
  expect "after xclip took the primary selection, middle" 0 $no_wait 34
  paste select
  paste middle
  expect "the program's own primary selection, middle" 0 $no_wait 34
  exec {probe_io[1]}>&-
  wait "$probe_pid" || { echo "the probe failed" >&2; exit 1; }
  stop $owner_pid
done
exit $failed
