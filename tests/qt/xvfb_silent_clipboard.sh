#!/bin/bash
# A program holds the clipboard and the primary selection and never answers: Ctrl+V and the middle
# button each wait for it once, as long as Qt waits for one answer, and paste nothing. From a program
# that answers they paste its texts.
#   xvfb_silent_clipboard.sh PASTE_PROBE SILENT_OWNER
source "$(dirname "$0")/xvfb_lib.sh"
probe=$1 owner=$2
command -v Xvfb >/dev/null || exit 77
xvfb_start || exit 77
"$owner" >"$kv_tmp/owner.out" &
wait_until 10 grep -q owned "$kv_tmp/owner.out" || { echo "the owner did not take the clipboard" >&2; exit 1; }
assignments=$(QT_QPA_PLATFORM=xcb "$probe") || exit 1
eval "$assignments"
echo "one wait: $WAIT_MS ms; Ctrl+V: $PASTE_MS ms; middle button: $MIDDLE_MS ms; the box holds '$TEXT'"
# A second wait would double the time; a loaded machine stretches one wait far less.
[ "$WAIT_MS" -gt 0 ] && [ $((PASTE_MS * 2)) -lt $((WAIT_MS * 3)) ] && [ $((MIDDLE_MS * 2)) -lt $((WAIT_MS * 3)) ] &&
  [ -z "$TEXT" ] || exit 1

printf '12' | xclip -selection clipboard
printf '34' | xclip -selection primary
wait_until 10 selection_is clipboard 12 && wait_until 10 selection_is primary 34 || exit 1
eval "$(QT_QPA_PLATFORM=xcb "$probe")" || exit 1
echo "from xclip: the box holds '$TEXT'"
[ "$TEXT" = 1234 ]
