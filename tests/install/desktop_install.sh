#!/bin/bash
# Installs the built program the way `make install` does, into ~/.local of a home of its own (with a space in
# its name), checks the menu entry and the icons, starts the entry's Exec line on a virtual X display, has the
# installed program write and start the purlin-quantity program, then uninstalls and compares the home with
# what was there before. Exit 77 means the part under X was skipped.
# Usage: desktop_install.sh BUILD_DIR PATH/TO/kv_layout_probe WORK_DIR
set -u
under_x=""
[ "${1:-}" = "--under-x" ] && { under_x=1; shift; }
build=$1
probe=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
home="$work/a home"
prefix="$home/.local"
entry="$prefix/share/applications/kelvorin.desktop"
purlin="$prefix/lib/kelvorin/Tools/檩条用量计算.exe"

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
. "$source_dir/tests/qt/wait_for_window.sh"

if [ -n "$under_x" ]; then
  # Under Xvfb: start the menu entry's command as the desktop would, then press 其它 and 檩条用量计算.
  # With several Xvfb starting at once, -a may hand out a display another one took: no answer, try again.
  for _ in $(seq 1 20); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.25; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || exit 3
  touch "$work/started"
  eval "$("$probe" 2>/dev/null)" || { echo "FAILED: the layout probe did not run"; exit 1; }
  export HOME=$home XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  eval "set -- $exec_line"
  (cd "$work" && exec "$@") >"$work/program.log" 2>&1 &
  pid=$!
  purlin_pid=""
  trap 'kill $pid $purlin_pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
  window=$(wait_for_window '^Tarnivo-Kelvorin')
  check "the entry's Exec line opens the main window" test -n "$window"
  [ -n "$window" ] || { cat "$work/program.log"; exit 1; }
  sleep 0.5
  xdotool mousemove --window "$window" "$TOOLS_KEY_X" "$TOOLS_KEY_Y" click 1
  tools=$(wait_for_window '^型材查询计算$')
  check "其它 opens the tools window" test -n "$tools"
  [ -n "$tools" ] || exit 1
  sleep 0.5
  xdotool mousemove --window "$tools" "$PURLIN_KEY_X" "$PURLIN_KEY_Y" click 1
  started=$(wait_for_window '^檩条用量计算$')
  check "檩条用量计算 writes the purlin program into the installed Tools folder" test -x "$purlin"
  check "and starts it" test -n "$started"
  if [ -n "$started" ]; then
    purlin_pid=$(xdotool getwindowpid "$started")
    check "the purlin program runs from the installed Tools folder" \
      test "$(readlink "/proc/$purlin_pid/exe")" = "$(readlink -f "$purlin")"
  fi
  exit $((failures != 0))
fi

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
trap restore EXIT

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
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  for _ in 1 2 3; do
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --under-x "$build" "$probe" "$work"
    status=$?
    [ -e "$work/started" ] && break
  done
  if [ -e "$work/started" ]; then
    under_x=done
    [ $status -eq 0 ] || failures=$((failures + 1))
  fi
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
