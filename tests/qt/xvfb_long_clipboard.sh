#!/bin/bash
# Another program (xclip) holds a long text in the clipboard: Ctrl+V reads it from the X selection once,
# the whole of it, and the paste's peak resident memory stays within about twice the text beyond what was
# resident before it.
#   xvfb_long_clipboard.sh PASTE_PROBE [MIB]
source "$(dirname "$0")/xvfb_lib.sh"
probe=$1 mib=${2:-8}
command -v Xvfb >/dev/null && command -v xclip >/dev/null || exit 77
xvfb_start || exit 77

# Numbers, units and Chinese on one line, as the box takes a line; how often the Chinese comes whole.
chinese=$(kv_python -c "
import sys
piece = '12.5 kg 钢材 T.X0 4500 '.encode()
size = int(sys.argv[1]) << 20
text = (piece * (size // len(piece) + 1))[:size]
open(sys.argv[2], 'wb').write(text)
print(text.count('钢材'.encode()))" "$mib" "$kv_tmp/text")
bytes=$(stat -c %s "$kv_tmp/text")
# The text as the box holds it: GBK, two bytes where UTF-8 has three.
gbk_bytes=$((bytes - 2 * chinese))

# In the foreground xclip tells of each request it waits for: "... request number N".
xclip -quiet -selection clipboard <"$kv_tmp/text" 2>"$kv_tmp/xclip.log" &
wait_until 30 grep -q "request number 1" "$kv_tmp/xclip.log" || { echo "xclip did not take the clipboard" >&2; exit 1; }
requests() { grep -c "request number" "$kv_tmp/xclip.log"; }

coproc probe_io { QT_QPA_PLATFORM=xcb exec "$probe"; }
probe_pid=$probe_io_PID
read -r -t 60 ready <&"${probe_io[0]}" && [ "$ready" = ready ] || { echo "the probe did not start" >&2; exit 1; }
before=$(requests)
echo ctrl-v >&"${probe_io[1]}"
read -r -t 120 answer <&"${probe_io[0]}" || { echo "the probe did not answer" >&2; exit 1; }
eval "$answer"
asked=$(($(requests) - before))
grown=$((PEAK_KIB - BEFORE_KIB))
echo "$mib MiB pasted in $MS ms: $BYTES bytes in the box ($gbk_bytes wanted), $asked requests to xclip," \
  "$BEFORE_KIB KiB resident before, $PEAK_KIB KiB at most ($grown KiB more)"
failed=0
[ "$BYTES" = "$gbk_bytes" ] || { echo "the box does not hold the whole text" >&2; failed=1; }
# Its formats, then the text: the text is asked for once.
[ "$asked" -le 2 ] || { echo "xclip was asked $asked times" >&2; failed=1; }
[ "$grown" -le $((bytes * 2 / 1024 + 2048)) ] || { echo "the paste took more than twice its text" >&2; failed=1; }
exec {probe_io[1]}>&-
wait "$probe_pid" 2>/dev/null
exit $failed
