#!/bin/bash
# Installs the built program the way `make install` does, into ~/.local of a home of its own (with a space in
# its name), checks the menu entry and the icons, starts the entry's Exec line on a virtual X display, has the
# installed program write and start the purlin-quantity program, then uninstalls and compares the home with
# what was there before. Exit 77 means the part under X was skipped.
# Usage: desktop_install.sh BUILD_DIR PATH/TO/kv_layout_probe WORK_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
. "$source_dir/tests/qt/xvfb_lib.sh"
build=$1
probe=$2
work=$3
home="$work/a home"
prefix="$home/.local"
entry="$prefix/share/applications/kelvorin.desktop"
purlin="$prefix/lib/kelvorin/Tools/檩条用量计算.exe"

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# Under Xvfb, with a session bus of its own: start the menu entry's command as the desktop would, then press 其它 and
# 檩条用量计算. Run in a subshell, its environment its own; exits 1 on a failure.
under_x() (
  failures=0
  eval "$("$probe" 2>/dev/null)" || { echo "FAILED: the layout probe did not run"; exit 1; }
  session_bus || { echo "FAILED: no session bus could start"; exit 1; }
  private_home "$home"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  eval "set -- $exec_line"
  (cd "$work" && exec "$@") >"$work/program.log" 2>&1 &
  pid=$!
  window=$(await_window '^Tarnivo-Kelvorin' 60)
  check "the entry's Exec line opens the main window" test -n "$window"
  [ -n "$window" ] || { cat "$work/program.log"; exit 1; }
  await_painted "$window" 60
  xdotool mousemove --window "$window" "$TOOLS_KEY_X" "$TOOLS_KEY_Y" click 1
  tools=$(await_window '^型材查询计算$' 60)
  check "其它 opens the tools window" test -n "$tools"
  [ -n "$tools" ] || exit 1
  await_painted "$tools" 60
  xdotool mousemove --window "$tools" "$PURLIN_KEY_X" "$PURLIN_KEY_Y" click 1
  started=$(await_window '^檩条用量计算$' 60)
  check "檩条用量计算 writes the purlin program into the installed Tools folder" test -x "$purlin"
  check "and starts it" test -n "$started"
  purlin_pid=""
  if [ -n "$started" ]; then
    purlin_pid=$(xdotool getwindowpid "$started")
    check "the purlin program runs from the installed Tools folder" \
      test "$(readlink "/proc/$purlin_pid/exe")" = "$(readlink -f "$purlin")"
  fi
  python3 "$source_dir/tests/qt/close_window.py" "$window"
  wait_until 60 eval '! kill -0 $pid 2>/dev/null'
  check "closing the main window ends the program" eval '! kill -0 $pid 2>/dev/null'
  stop $pid $purlin_pid
  left=$(strays "$kv_xvfb_pid" "$bus_pid" "$BASHPID")
  check "no process the program started is left once it has ended: ${left:-none}" test -z "$left"
  exit $((failures != 0))
)

rm -rf "$work" && mkdir -p "$work"
# What a person's home may hold before: another program's menu entry, settings and an export.
mkdir -p "$prefix/share/applications" "$prefix/share/kelvorin/exports" "$home/.config/kelvorin"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$prefix/share/applications/other.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$prefix/share/applications"
echo export >"$prefix/share/kelvorin/exports/earlier.xlsx"
printf '[用户数据]\n设置皮肤=3\n' >"$home/.config/kelvorin/.qzvset.ini"
before=$(cd "$home" && find . | sort)

# The build folder's own manifest belongs to a person's `make install`: kept aside while the test installs.
records="install_manifest.txt install_directories.txt"
for f in $records; do [ -e "$build/$f" ] && mv "$build/$f" "$work/kept-$f"; done
restore() {
  for f in $records; do
    rm -f "$build/$f"
    [ -e "$work/kept-$f" ] && mv "$work/kept-$f" "$build/$f"
  done
}
on_exit restore

# Twice, as after an update: the second install finds the folders the first one made.
for run in 1 2; do
  cmake --install "$build" --prefix "$prefix" >"$work/install-$run.log" 2>&1 ||
    { echo "FAILED: install $run"; cat "$work/install-$run.log"; exit 1; }
done
cp "$build/install_manifest.txt" "$work/manifest.txt"

check "the program lies in lib/kelvorin" test -x "$prefix/lib/kelvorin/kelvorin"
check "with its Tools folder beside it" test -d "$prefix/lib/kelvorin/Tools"
check "bin/kelvorin is a link to it" \
  test -L "$prefix/bin/kelvorin" -a "$(readlink -f "$prefix/bin/kelvorin")" = "$prefix/lib/kelvorin/kelvorin"
check "the menu entry is installed" test -f "$entry"
check "its Exec line names the link" grep -qxF "Exec=\"$prefix/bin/kelvorin\"" "$entry"
check "its icon is the installed one" grep -qx 'Icon=kelvorin' "$entry"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate accepts the entry" desktop-file-validate "$entry"
else
  echo "SKIPPED: desktop-file-validate is not installed"
fi
# One PNG per image of the window's icon file, each in the folder of its size.
check "the icon in hicolor at every size app.ico holds" python3 - "$source_dir/resources/generated/app.ico" "$prefix/share/icons/hicolor" <<'PY'
import pathlib, struct, sys
ico = pathlib.Path(sys.argv[1]).read_bytes()
sizes = {ico[6 + 16 * i] or 256 for i in range(struct.unpack_from("<H", ico, 4)[0])}
found = {}
for png in pathlib.Path(sys.argv[2]).glob("*/apps/kelvorin.png"):
    data = png.read_bytes()
    w, h = struct.unpack_from(">II", data, 16)
    found[png.parent.parent.name] = data.startswith(b"\x89PNG") and w == h
sys.exit(0 if found == {"%dx%d" % (n, n): True for n in sizes} else "%s for %s" % (found, sorted(sizes)))
PY

under_x=skipped
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v dbus-daemon >/dev/null && xvfb_start; then
  under_x=done
  under_x || failures=$((failures + 1))
fi

cmake -DMANIFEST="$build/install_manifest.txt" -DRECORD="$build/install_directories.txt" \
  -P "$source_dir/cmake/uninstall.cmake" >"$work/uninstall.log" 2>&1 || { echo "FAILED: uninstall"; cat "$work/uninstall.log"; exit 1; }
left=""
while IFS= read -r f; do [ -e "$f" -o -L "$f" ] && left="$left $f"; done <"$work/manifest.txt"
check "uninstalling leaves no installed file" test -z "$left"
check "nor the purlin program written beside it" test ! -e "$purlin"
check "and ~/.local, settings and exports as they were before" test "$(cd "$home" && find . | sort | grep -v '^\./\.cache')" = "$before"

if [ $failures -ne 0 ]; then
  echo "$failures checks failed; files in $work"
  exit 1
fi
[ $under_x = done ] || { echo "SKIPPED: no virtual X display to start the program on"; exit 77; }
echo "all checks passed"
