# Sourced by the tests that drive the real program on a virtual X display.
wait_for_window() {  # wait_for_window TITLE_PATTERN [TENTHS_OF_A_SECOND]: the first shown window's id, or nothing
  local w=""
  for _ in $(seq 1 "${2:-100}"); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
