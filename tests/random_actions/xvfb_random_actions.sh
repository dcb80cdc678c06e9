#!/bin/bash
# The random-action driver on the real window, under openbox, another program (xclip) holding the
# clipboard and the primary selection: the resident memory at the end at most twice that after the start.
#   xvfb_random_actions.sh DRIVER SECONDS SEED [MORE DRIVER OPTIONS]
source "$(dirname "$0")/../qt/xvfb_lib.sh"
driver=$1 seconds=$2 seed=$3
shift 3
command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xclip >/dev/null || exit 77
xvfb_start || exit 77
private_home "$kv_tmp/home"
session_bus || exit 1
start_openbox || { echo "openbox did not start" >&2; exit 1; }
"$driver" --window --seed "$seed" --seconds "$seconds" --most-memory 2 --out "$kv_tmp/failure.scn" "$@"
status=$?
[ -s "$kv_tmp/failure.scn" ] && cp "$kv_tmp/failure.scn" "${KV_FAILURE_OUT:-random_actions_window_failure.scn}"
exit $status
